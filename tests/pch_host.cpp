// The test programs' shared precompiled header is made with this target's options; it holds no code.
