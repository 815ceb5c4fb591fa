/*
 * Turns an error number or a service failure kind into one Chinese reason line for the seller, and
 * an error number into the system's own text with that number for the log. The seller's line comes
 * from a fixed table searched in order, or from a formatted fallback carrying the number. The log
 * text comes from strerror_r.
 */
#include "velqor/foundation/system_reason.h"

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"
#include "platform/format.h"

namespace {

// The reasons in the program's language. Linux gives some errors two names (EAGAIN and
// EWOULDBLOCK, ENOTSUP and EOPNOTSUPP, EDEADLK and EDEADLOCK): each number is listed once.
constexpr struct {
  int error;
  const char16_t* text;
} kReasons[] = {
    // The store's files and folders.
    {EROFS, u"磁盘或文件夹是只读的"},
    {ENOSPC, u"磁盘空间已满"},
    {EDQUOT, u"超出了磁盘配额"},
    {EACCES, u"没有访问权限"},
    {EPERM, u"没有访问权限"},
    {ENOENT, u"文件或文件夹不存在"},
    {EIO, u"磁盘读写出错"},
    {ENAMETOOLONG, u"文件名或路径太长"},
    {EMFILE, u"打开的文件太多"},
    {ENFILE, u"打开的文件太多"},
    {EISDIR, u"这是一个文件夹，不是文件"},
    {ENOTDIR, u"路径中有一部分不是文件夹"},
    {EEXIST, u"文件已经存在"},
    {ENOTEMPTY, u"文件夹不是空的"},
    {EXDEV, u"不能在不同的磁盘之间移动文件"},
    {EBUSY, u"文件或设备正忙"},
    {ETXTBSY, u"文件正被运行中的程序使用"},
    {EFBIG, u"文件太大"},
    {ELOOP, u"符号链接的层数太多"},
    {EMLINK, u"链接太多"},
    {ENOLCK, u"无法加锁，所在的文件系统可能不支持文件锁"},
    {ESTALE, u"网络文件已失效，请重新打开"},
    {ENODEV, u"设备不存在"},
    {ENXIO, u"设备不存在或没有就绪"},
    {ENOMEDIUM, u"驱动器中没有磁盘"},
    {EBADF, u"文件句柄无效"},
    {ESPIPE, u"文件不支持定位"},
    {ENODATA, u"没有数据"},
    // Memory, processes and the system itself.
    {ENOMEM, u"内存不足"},
    {ENOBUFS, u"缓冲区空间不足"},
    {EAGAIN, u"资源暂时不可用，请稍后再试"},
    {EINTR, u"操作被中断"},
    {ECANCELED, u"操作已取消"},
    {EDEADLK, u"会造成死锁，操作被拒绝"},
    {EINVAL, u"参数无效"},
    {E2BIG, u"参数太长"},
    {EDOM, u"数值超出范围"},
    {ERANGE, u"数值超出范围"},
    {EOVERFLOW, u"数值太大"},
    {EILSEQ, u"文字编码无效"},
    {ENOSYS, u"系统不支持此功能"},
    {EOPNOTSUPP, u"不支持此操作"},
    {ENOTTY, u"设备不支持此操作"},
    {ENOEXEC, u"不是可以运行的程序"},
    {ESRCH, u"找不到指定的进程"},
    {ECHILD, u"没有子进程"},
    {EFAULT, u"地址无效"},
    // Connections.
    {ETIMEDOUT, u"操作超时"},
    {ECONNREFUSED, u"连接被拒绝"},
    {ECONNRESET, u"连接被对方重置"},
    {ECONNABORTED, u"连接被中止"},
    {ENOTCONN, u"没有建立连接"},
    {EPIPE, u"连接已断开"},
    {ENETDOWN, u"网络已断开"},
    {ENETUNREACH, u"网络不可达"},
    {ENETRESET, u"网络连接被重置"},
    {EHOSTDOWN, u"对方主机已关闭"},
    {EHOSTUNREACH, u"无法访问对方主机"},
    {EADDRINUSE, u"地址已被占用"},
    {EADDRNOTAVAIL, u"地址不可用"},
    {EAFNOSUPPORT, u"不支持此网络协议"},
    {EPROTONOSUPPORT, u"不支持此网络协议"},
    {EMSGSIZE, u"消息太长"},
};

}  // namespace

tstring GetSystemErrorText(int error) {
  // Zero means no error was recorded, so neither a table entry nor a number is shown.
  if (error == 0) return u"系统没有给出原因";
  for (const auto& reason : kReasons)
    if (reason.error == error) return reason.text;
  return platform::Format(u"系统错误（错误号 %d）", error);
}

// Reads errno at the moment of the call, so it must come before anything else that may change
// errno, such as logging.
tstring GetSystemErrorText() { return GetSystemErrorText(errno); }

tstring GetSystemErrorText(ServiceFailure kind) {
  switch (kind) {
    case ServiceFailure::kNoSessionBus: return u"无法连接到桌面的会话服务总线";
    case ServiceFailure::kNotRunning: return u"桌面上没有运行所需的服务";
    case ServiceFailure::kNoAnswer: return u"服务没有及时回应";
    case ServiceFailure::kLocked: return u"服务处于锁定状态，需要先解锁";
    case ServiceFailure::kDenied: return u"没有访问权限";
    // kRefused, and any value outside the enum, reach the shared line after the switch.
    case ServiceFailure::kRefused: break;
  }
  return u"服务拒绝了请求";
}

tstring GetSystemErrorLogText(int error) {
  char buffer[256];
  // The GNU form: the text, in the buffer or a static string.
  const char* message = ::strerror_r(error, buffer, sizeof buffer);
  tstring text = message ? platform::Utf8ToUtf16(message) : tstring();
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return platform::Format(u"%s (errno %d)", text, error);
}
