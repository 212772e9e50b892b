#include <cstdio>

int main() {
    std::printf("Velmoran %s\n", VELMORAN_VERSION);
    return 0;
}
