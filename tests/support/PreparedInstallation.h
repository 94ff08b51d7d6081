#pragma once

#include "foundation/Installation.h"

// Installations for tests, made once and copied. Building one (schema scripts, demo rows, Argon2id
// hashes of the built-in accounts) costs far more than copying its files, and most tests only need
// a fresh one to change.
//
// preparedInstallation(options) gives what createInstallation(options) gives, in options.dir: the
// first call for a set of options builds a template with createInstallation, every call copies the
// template's files (closed, so SQLite copies are whole) and points the copy at its own folder (the
// configuration's paths, the reports database's links). A test that is about making installations
// calls createInstallation itself.
//
// The templates live for the process, or, when ZEFRA_TEST_BINARY_DIR names the build folder (ctest
// sets it), in its "prepared-installations" folder for every test process of the build. A template
// there is keyed by the schema scripts, the options and the test program itself (a rebuilt program
// makes a new one and removes its older ones), and is moved into place whole, so parallel
// processes never read one half made.
namespace testsupport {

zefra::InstallResult preparedInstallation(const zefra::InstallOptions& options);

} // namespace testsupport
