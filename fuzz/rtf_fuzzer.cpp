// SPDX-License-Identifier: MIT
// The rich-text view's RTF reader: any bytes must give a document, and laying that document out must finish,
// without a crash or a sanitizer report.
#include "widgets/RtfReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int argc = 1;
char programName[] = "rtf_fuzzer";
char* argv[] = {programName, nullptr};

} // namespace

// Qt keeps fontconfig's pattern caches until the process ends and fontconfig never frees them, so LeakSanitizer
// blames them, at exit, on whichever input ran last. They are not the reader's: leaks from the reader still count.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader asks the screen for its resolution; the fuzzer runs without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument document;
    pursekin::loadRtf(document, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // The view lays the document out at some width; a format that stalls or breaks the layout counts as a failure.
    document.setTextWidth(500);
    (void)document.size();
    (void)document.toPlainText();
    return 0;
}
