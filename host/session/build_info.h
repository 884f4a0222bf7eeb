// The program's version and the commit it was built from, written at build time.
#pragma once

extern const char* const build_version;
extern const char* const build_commit;
