// Leaks of the system libraries under the widgets, outside this program's reach: fontconfig
// keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions();  // the sanitizer runtime asks for it
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
