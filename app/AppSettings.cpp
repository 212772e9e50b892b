/*
 * Gives every caller the same settings object, built at its first call.
 */
#include "AppSettings.h"

CAppSettings& theAppSettings() {
    static CAppSettings settings;
    return settings;
}
