// The target that makes the tests' precompiled header (tests/CMakeLists.txt).
// It needs a source of its own: without one, CMake cannot place the header.
