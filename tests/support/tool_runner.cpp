/*
 * Runs the command-line tool in a child process and gathers its output and the way it ended.
 * RunThumbsTool sets up pipes or a pseudo-terminal and the argument array, then forks: the child
 * rewires its descriptors, applies the limits and executes the tool, while the parent polls until
 * the streams have ended and then reaps the child. Runs as another user share one staged copy of
 * the tool with OtherUserCannotReach, and that copy is made before the fork so that the parent
 * owns it.
 */
#include "support/tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora::test {

namespace {

// Serves as both the user id and the group id in BecomeNobody.
constexpr uid_t kNobody = 65534;

// Reads what is there; false at the end (a terminal's master reports EIO once the last
// holder of its other side has gone).
bool Drain(int fd, std::string& into) {
  // Takes at most 4096 bytes per call; whatever is left makes the next poll return at once.
  std::array<char, 4096> buffer{};
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n > 0) {
    into.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
  }
  // An interrupted read has lost nothing, so the stream still counts as open and is polled again.
  return n < 0 && errno == EINTR;
}

// For the forked child only. It leaves through _exit because a normal exit would run the static
// destructors copied from the parent, and StagedTool's would delete the folder the parent still
// uses.
[[noreturn]] void ChildFails(const char* what) {
  const std::string text = std::string("tool_runner: ") + what + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
  ::_exit(127);
}

// The tool copied to a folder of its own in the temporary folder, open to every user, for
// runs as nobody; removed when the test program ends.
class StagedTool {
 public:
  StagedTool() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-tool-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp for the tool's copy");
    folder_ = pattern;
    // mkdtemp creates the folder with mode 0700, which would keep every other user out.
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    path_ = (folder_ / "velmora-thumbs").string();
    std::filesystem::copy_file(VELMORA_CLI, path_);
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
  }
  ~StagedTool() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  StagedTool(const StagedTool&) = delete;
  StagedTool& operator=(const StagedTool&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

// The copy is made on the first call and shared by later ones; if making it throws, the next call
// tries again.
const std::string& ToolForOtherUser() {
  static const StagedTool tool;
  return tool.Path();
}

void BecomeNobody() {
  // The groups must go first: once setuid has given up root, the process may no longer change
  // them.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ChildFails("setuid");
}

}  // namespace

bool RunningAsRoot() { return ::geteuid() == 0; }

std::optional<std::string> OtherUserCannotReach(const std::filesystem::path& folder) {
  if (!RunningAsRoot()) return std::nullopt;
  const std::string tool = ToolForOtherUser();
  const std::string where = folder.string();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    BecomeNobody();
    if (::access(tool.c_str(), X_OK) != 0) ::_exit(1);
    // The exit code carries the answer to the parent: 1 for the tool, 2 for the folder, 0 when
    // both can be reached.
    if (::access(where.c_str(), R_OK | W_OK | X_OK) != 0) ::_exit(2);
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  const std::string what = WIFEXITED(status) && WEXITSTATUS(status) == 2 ? where : tool;
  return "the user nobody cannot reach " + what +
         " (a folder above it is closed to other users); set TMPDIR to a folder every user can enter, such as /tmp";
}

ToolRun RunThumbsTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
  // A descriptor left at -1 marks a channel not in use, which the parent tests after the fork.
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int terminal = -1;
  std::string terminalName;
  // Close-on-exec keeps the original pipe ends out of the tool; the copies dup2 makes in the child
  // lack that flag and survive.
  if (options.stdoutMode == ToolOptions::Stdout::Pipe && ::pipe2(outPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  if (options.stderrOnTerminal) {
    terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) throw std::runtime_error("pty");
    std::array<char, 128> name{};
    if (::ptsname_r(terminal, name.data(), name.size()) != 0) throw std::runtime_error("ptsname");
    terminalName = name.data();
  } else if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }

  std::vector<char*> argv;
  std::string program = options.dropRoot && RunningAsRoot() ? ToolForOtherUser() : std::string(VELMORA_CLI);
  argv.push_back(program.data());
  // argv holds pointers into these strings and into program, so neither may change or go away
  // before execv.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    switch (options.stdoutMode) {
      case ToolOptions::Stdout::Pipe: ::dup2(outPipe[1], STDOUT_FILENO); break;
      case ToolOptions::Stdout::DevFull: {
        // Every write to this device fails with "no space left", which imitates a full disk.
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0) ChildFails("/dev/full");
        ::dup2(full, STDOUT_FILENO);
        break;
      }
      case ToolOptions::Stdout::Closed: ::close(STDOUT_FILENO); break;
    }
    if (options.stderrOnTerminal) {
      ::setsid();
      // After setsid the child has no controlling terminal, and opening this one without O_NOCTTY
      // lets it become that.
      const int slave = ::open(terminalName.c_str(), O_RDWR);
      if (slave < 0) ChildFails("open terminal");
      ::dup2(slave, STDERR_FILENO);
      // With standard output closed, open hands out the free descriptor 1; closing it here leaves
      // standard output closed as asked.
      if (slave != STDERR_FILENO) ::close(slave);
    } else {
      ::dup2(errPipe[1], STDERR_FILENO);
    }
    if (options.addressSpaceBytes) {
      const rlimit limit{*options.addressSpaceBytes, *options.addressSpaceBytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ChildFails("setrlimit");
    }
    if (options.dropRoot && ::geteuid() == 0) BecomeNobody();
    if (options.processLimit) {
      const rlimit limit{*options.processLimit, *options.processLimit};
      if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ChildFails("setrlimit");
    }
    // The signals the test sends act as they would from a shell's foreground job.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    ::alarm(options.alarmSeconds);
    ::execv(argv[0], argv.data());
    // execv returns only on failure, so the parent then sees status 127 and the message.
    ChildFails("exec");
  }

  ToolRun run;
  std::vector<pollfd> watched;
  std::vector<std::string*> sinks;
  // The parent has to close its copy of the writing end, or the pipe would never report its end
  // and the loop below would not finish.
  if (outPipe[0] >= 0) {
    ::close(outPipe[1]);
    watched.push_back(pollfd{outPipe[0], POLLIN, 0});
    sinks.push_back(&run.out);
  }
  if (terminal >= 0) {
    watched.push_back(pollfd{terminal, POLLIN, 0});
  } else {
    ::close(errPipe[1]);
    watched.push_back(pollfd{errPipe[0], POLLIN, 0});
  }
  // sinks[i] receives what watched[i] delivers, so both vectors must be filled in the same order.
  sinks.push_back(&run.err);
  std::size_t open = watched.size();
  const bool actOnFirstLine = options.signalAfterFirstLine || options.closeStdoutAfterFirstLine;
  bool acted = false;
  while (open > 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      // Any event counts, not just POLLIN, because a pipe whose writers have gone may report
      // POLLHUP alone.
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      if (!Drain(watched[i].fd, *sinks[i])) {
        ::close(watched[i].fd);
        // poll skips negative descriptors, so the entry can stay and the indices keep matching
        // sinks.
        watched[i].fd = -1;
        --open;
      }
      // Searches all the output so far, since a line may arrive in several reads; acted makes this
      // happen once.
      if (actOnFirstLine && !acted && sinks[i] == &run.out && run.out.find('\n') != std::string::npos) {
        acted = true;
        // The child has not been waited for yet, so its process id cannot have been reused even if
        // it has already ended.
        if (options.signalAfterFirstLine) ::kill(child, *options.signalAfterFirstLine);
        // The stream may have ended in this same pass; the check prevents a second close and a
        // second decrement of open.
        if (options.closeStdoutAfterFirstLine && watched[i].fd >= 0) {
          ::close(watched[i].fd);
          watched[i].fd = -1;
          --open;
        }
      }
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // One of the two applies and the other field keeps its default: a tool ended by the alarm gives
  // signal SIGALRM and status -1.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace velmora::test
