// Writes a few lines through one stream writer, named by the first
// argument ("stdout", "console" or "debug"), for the tests that capture the
// process's output.
#include <cstring>

#include "external/util/log_writers.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const util::LogHeader header(13, 5, "100%d.cpp", 7, "f%s%%");
    util::StdoutWriter stdoutWriter;
    util::ConsoleWriter consoleWriter;
    util::DebugOutputWriter debugWriter;
    util::LogWriter* writer = nullptr;
    if (std::strcmp(argv[1], "stdout") == 0) {
        writer = &stdoutWriter;
    } else if (std::strcmp(argv[1], "console") == 0) {
        writer = &consoleWriter;
    } else if (std::strcmp(argv[1], "debug") == 0) {
        writer = &debugWriter;
    } else {
        return 2;
    }
    writer->write(header, "narrow %d caf\xC3\xA9");
    writer->writeW(header, L"wide %s");
    writer->write(header, "");
    return 0;
}
