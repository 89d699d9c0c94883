// A C++ program that does nothing but start with the C++ library and end:
// the floor under the start-up of every process of the kit.
#include <iostream>

int main() { std::cout.flush(); }
