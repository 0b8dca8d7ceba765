// Points the registry store at a scratch directory for as long as the object lives, so a
// test never reads or writes the real user's settings.
#pragma once

#include "tests/support/fixtures.h"

#include <string>

class RegistryScratch {
  public:
    RegistryScratch();  // XDG_CONFIG_HOME = a fresh directory; the store starts empty
    ~RegistryScratch(); // forgets the store and gives XDG_CONFIG_HOME back
    RegistryScratch(const RegistryScratch&) = delete;
    RegistryScratch& operator=(const RegistryScratch&) = delete;

    const std::string& ConfigHome() const { return dir_.path(); }
    std::string StoreFile() const; // where the store is kept
    std::string ReadStore() const; // the store file's bytes, "" when missing
    void WriteStore(const std::string& bytes) const;
    void NewRun() const; // forgets what the store holds in memory, as a new start would

  private:
    ScratchDir dir_;
    bool hadHome_ = false;
    std::string savedHome_;
};
