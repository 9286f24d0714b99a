#include <cstdio>

int main() {
    std::puts("glimmerbrook: the host is not built yet");
    return 0;
}
