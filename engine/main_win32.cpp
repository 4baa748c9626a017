#include <cstdio>

int main() {
    std::printf("Plinmark: the service host is not built yet\n");
    return 0;
}
