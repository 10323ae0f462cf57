// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/gimp/script.h"

#include <sstream>
#include <stdexcept>

#include "batch/gimp/scripts.h"
#include "batch/record/xcf_record.h"

// Builds the text of the Script-Fu program that one GIMP session runs: the settings as
// definitions, then the Scheme source for the GIMP version, then one call per job. Paths and the
// input's identity pass a character check just before they are put between quotes, and a bad one
// throws, so neither can end its string early. The compression word comes from a fixed set and
// goes in as it is.
bool safe_for_script(const std::string& path) {
  if (path.empty()) return false;
  for (char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

namespace {

// How the input was compressed, in the script's words (letters only).
std::string job_coding(const BatchJob& job) {
  if (job.format == ImageFormat::WEBP) return job.coding.webp_lossless ? "lossless" : "lossy";
  if (job.format != ImageFormat::TIFF) return "";
  // Compressions without a case of their own also come out as deflate, so for a TIFF the script
  // gets one of five words.
  switch (job.coding.tiff_compression()) {
    case TiffCompression::None:
      return "none";
    case TiffCompression::Lzw:
      return "lzw";
    case TiffCompression::PackBits:
      return "packbits";
    case TiffCompression::Jpeg:
      return "jpeg";
    default:
      return "deflate";  // lossless, and every GIMP writes it
  }
}

std::string quoted(const std::string& path) {
  if (!safe_for_script(path)) throw std::logic_error("unsafe path in batch script: " + path);
  return "\"" + path + "\"";
}

// The input's identity as the XCF parasite holds it, "" when not known:
// digits, a space and hexadecimal digits, nothing a file name could put
// there.
std::string quoted_identity(const ContentIdentity& input) {
  if (!input.known()) return "\"\"";
  const std::string text = input_parasite_text(input);
  if (text.find_first_not_of("0123456789abcdef ") != std::string::npos)
    throw std::logic_error("unsafe identity in batch script: " + text);
  return "\"" + text + "\"";
}

}  // namespace

std::string batch_script(const std::string& work_dir, const std::vector<BatchJob>& jobs,
                         const TemperatureVals& settings, int jpeg_quality, int gimp_major,
                         bool automatic, const RecordedLight& light) {
  std::ostringstream s;
  // Seventeen significant digits let a double read back as the same value; the default six could
  // round it.
  s.precision(17);
  if (gimp_major >= 3) s << "(script-fu-use-v3)\n";
  // These definitions come before the Scheme source, so it can use them as it loads. A
  // jpeg_quality of 75 is written as 0.75.
  s << "(define qt-temperature " << settings.temperature << ")\n"
    << "(define qt-angle " << settings.angle << ")\n"
    << "(define qt-exposure " << settings.exposure << ")\n"
    << "(define qt-auto " << (automatic ? "#t" : "#f") << ")\n"
    << "(define qt-jpeg-quality " << jpeg_quality / 100.0 << ")\n"
    << "(define qt-parasite-name \"" << XCF_SETTINGS_PARASITE << "\")\n"
    << "(define qt-input-parasite-name \"" << XCF_INPUT_PARASITE << "\")\n"
    << "(define qt-fixed-parasite-text \"" << parasite_text(settings) << "\")\n"
    << "(define qt-light-parasite-name \"" << XCF_LIGHT_PARASITE << "\")\n"
    << "(define qt-light-parasite-text \"" << light_parasite_text(light) << "\")\n"
    << (gimp_major >= 3 ? GIMP3_SCM : GIMP2_SCM) << COMMON_SCM << "(qt-write "
    << quoted(work_dir + "/ready") << " \"ready\")\n";
  // The index ties a job to its status file: jobs[3] reports in status-3. An empty list gives a
  // program without qt-job calls.
  for (size_t i = 0; i < jobs.size(); ++i) {
    s << "(qt-job " << quoted(work_dir + "/status-" + std::to_string(i)) << " "
      << quoted(jobs[i].work_input) << " " << quoted(jobs[i].work_output) << " "
      << "\"" << format_extension(jobs[i].format, jobs[i].work_input) << "\" \""
      << job_coding(jobs[i]) << "\" " << quoted_identity(jobs[i].input) << ")\n";
  }
  return s.str();
}
