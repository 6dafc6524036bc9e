#pragma once
// Misbehaviour a test can ask of the sample programs, as a comma-separated
// list in a switch ("-fault=silent,burst") or an environment variable.
//   silent     print nothing at all (still installs)
//   fail       report "State=Fail" and install nothing
//   noverdict  install and report everything but the deciding line
//   linger     keep running after "State=Success" until released
//   cp936      report in code page 936 ("Encode=936")
//   burst      send the report in exact 1024-byte bursts; with "fail", the
//              first burst ends inside a line behind the verdict
//   afterword  a "Progress=" line right behind "State=Success", in one write
//   recant     an "Error=" line right behind "State=Success", in one write;
//              (uninstaller) "Error=", then "State=Success", remove nothing
//   error      (uninstaller) report "Error=" and remove nothing
//   twice      (uninstaller) remove, then report "State=Success" twice
// Modes that treat the parent badly (both programs):
//   flood      write 4 MiB to standard error first, then go on as usual
//   stdin      read standard input to its end first, then go on as usual
//   chatter    after "State=Success", 4 MiB more status lines, among them
//              "Error=" and "State=Fail" (the first verdict counts)
//   killed     end by SIGKILL after the first progress line, no verdict,
//              nothing installed or removed
//   exit3      exit with code 3 after the first progress line, no verdict,
//              nothing installed or removed

#include <optional>
#include <set>
#include <string>

namespace quibex::sample {

class Faults {
public:
    Faults(const std::optional<std::string>& fromSwitch, const char* environmentVariable);
    bool has(const std::string& name) const { return names_.count(name) != 0; }

private:
    std::set<std::string> names_;
};

}  // namespace quibex::sample
