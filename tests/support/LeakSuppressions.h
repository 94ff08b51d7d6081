#pragma once

// What the leak checker of a sanitizer build (ZEFRA_SANITIZE) leaves out, for the test binaries and
// the scenario runner. Include from the file that holds main, once per executable: the checker
// finds the list by name in the executable. Only faults of libraries we do not build belong here,
// each with its reason.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    // Qt's fontconfig font engine asks fontconfig for a fallback font's pattern when a text needs a
    // character its first font lacks (QFontEngineMultiFontConfig::getMatchPatternForFallback) and
    // keeps the pattern in a cache that is never freed; fontconfig allocates it. Our code never
    // calls fontconfig, and without frame pointers in fontconfig the report's stack ends there.
    return "leak:libfontconfig.so\n";
}
#endif
