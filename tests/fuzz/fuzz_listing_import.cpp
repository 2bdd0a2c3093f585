// Fuzz target: survey listings as other programs write them, the input's
// bytes making the grammar's choices (tests/gui/Forms/ListingGrammar.h: one
// byte a choice, the first choice for every byte past the end), imported
// through the survey log's options dialog offscreen as the operator imports
// them, every question answered Yes. The promise: each listing is stored as
// it means, or the import asks or refuses quoting a word or line that carries
// its meaning; never another unit, column or convention without a word. A
// broken promise prints the listing, what was asked and what was stored.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/gui/Forms/ListingGrammar.h"
#include "tests/gui/Forms/ListingImportDriver.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The dialog is made offscreen; the application lives as long as the process.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static lgram::TListingImport import;
    lgram::TByteChoices choices(data, size);
    const lgram::TListing listing = lgram::Generate(choices);
    const lgram::TImportResult result = import.Import(listing);
    const lgram::TVerdict verdict = lgram::Judge(listing, result);
    if (verdict.Outcome != lgram::EOutcome::Wrong) return 0;
    std::fprintf(stderr, "%s\n%s\n", verdict.WrongClass.c_str(), lgram::Describe(listing, result).c_str());
    FuzzFail("a listing is stored as it means, or asked or refused naming its words");
}
