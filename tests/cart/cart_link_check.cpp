// Links the cartridge libraries for the check that no Qt comes with them (tests/cart/CMakeLists.txt).
int main() { return 0; }
