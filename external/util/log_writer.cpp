#include "external/util/log_writer.h"

namespace util {

void LogWriter::writeW(const LogHeader& /*header*/, const wchar_t* /*text*/)
{
}

void LogWriter::write(const LogHeader& /*header*/, const char* /*text*/)
{
}

}  // namespace util
