#pragma once
// The name under which the person is logged in to the system, as GBK text;
// empty when the system does not tell.
#include <string>

std::string systemUserName();
