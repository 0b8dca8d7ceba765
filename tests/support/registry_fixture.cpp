/*
 * Swaps XDG_CONFIG_HOME for a scratch directory for the object's lifetime, resetting the registry
 * store after the swap and before the restore so nothing held in memory carries over between
 * directories.
 */
#include "tests/support/registry_fixture.h"

#include "platform/testing.h"

#include <cstdlib>

RegistryScratch::RegistryScratch() {
    // Copied before setenv, which may invalidate getenv's pointer; hadHome_ tells an unset
    // variable from an empty one.
    if (const char* old = getenv("XDG_CONFIG_HOME")) {
        hadHome_ = true;
        savedHome_ = old;
    }
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    TestRegistryFailBeforeRename(false);
    TestRegistryReset();
}

RegistryScratch::~RegistryScratch() {
    TestRegistryFailBeforeRename(false);
    TestRegistryReset();
    if (hadHome_) {
        setenv("XDG_CONFIG_HOME", savedHome_.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

std::string RegistryScratch::StoreFile() const {
    return dir_.File("orvane/registry");
}
std::string RegistryScratch::ReadStore() const {
    return dir_.Read("orvane/registry");
}
void RegistryScratch::WriteStore(const std::string& bytes) const {
    dir_.Write("orvane/registry", bytes);
}
void RegistryScratch::NewRun() const {
    TestRegistryReset();
}
