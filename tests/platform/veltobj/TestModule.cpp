// A tiny shared object that the loader tests open at run time.
extern "C" int PaperlaneTestModuleAnswer() {
    return 42;
}
