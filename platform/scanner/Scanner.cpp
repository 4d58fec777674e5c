#include "platform/scanner/Scanner.h"

#include <sane/sane.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <vector>

// SANE backends built with threads (Debian's are) start their reader with
// sanei_thread, which lets it be cancelled asynchronously and cancels it from
// sane_cancel() and from the sane_read() that ends a frame. Cancelled
// asynchronously, the reader can stop anywhere, also inside malloc() or free()
// while it holds its malloc arena's lock; on its way out glibc frees the
// thread's cache under that same lock, so the reader never ends and the caller
// waits for it forever in sanei_thread_waitpid(). A scan cancelled as its
// reader starts, or read to its end as the reader frees its picture, hangs
// that way now and then, more often on a busy machine.
//
// The program defines pthread_setcanceltype() itself and exports it (see
// CMakeLists.txt), so the backends, which libsane loads later, call this one.
// A backend asking for asynchronous cancellation gets deferred cancellation:
// its reader then stops at its next write() or sleep, where it holds no lock.
// Every other caller gets libc's behaviour unchanged.
extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int *oldtype) noexcept
{
    using SetCancelType = int (*)(int, int *);
    static const auto libc = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS) {
        Dl_info caller{};
        if (dladdr(__builtin_return_address(0), &caller) && caller.dli_fname) {
            const char *slash = std::strrchr(caller.dli_fname, '/');
            const char *file = slash ? slash + 1 : caller.dli_fname;
            if (std::strncmp(file, "libsane-", 8) == 0) // a backend, not libsane itself
                type = PTHREAD_CANCEL_DEFERRED;
        }
    }
    return libc ? libc(type, oldtype) : ENOSYS;
}

namespace kv::scanner {

namespace {

QString g_current;

Error statusError(SANE_Status status)
{
    return Error{int(status), QString::fromUtf8(sane_strstatus(status))};
}

// SANE is initialised for one piece of work and shut down after it, so a
// device plugged in later is found the next time.
class Session
{
public:
    Session()
    {
        SANE_Int version = 0;
        m_status = sane_init(&version, nullptr);
    }
    ~Session()
    {
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    SANE_Status status() const { return m_status; }

private:
    SANE_Status m_status;
};

class Device
{
public:
    explicit Device(const QString &name) { m_status = sane_open(name.toUtf8().constData(), &m_handle); }
    ~Device()
    {
        if (m_handle) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;
    SANE_Handle handle() const { return m_handle; }
    SANE_Status status() const { return m_status; }

private:
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status;
};

Result<QList<Source>> listDevices()
{
    QList<Source> result;
    const SANE_Device **devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        return statusError(status);
    for (int i = 0; devices && devices[i]; ++i) {
        const SANE_Device *d = devices[i];
        result.append({QString::fromUtf8(d->name), QString::fromUtf8(d->vendor), QString::fromUtf8(d->model),
                       QString::fromUtf8(d->type)});
    }
    return result;
}

void setOption(SANE_Handle handle, const QString &name, const QVariant &value)
{
    const QByteArray wanted = name.toUtf8();
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
        if (!d || !d->name || wanted != d->name)
            continue;
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            return;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Bool v = value.toBool() ? SANE_TRUE : SANE_FALSE;
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_INT: {
            SANE_Int v = value.toInt();
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_FIXED: {
            SANE_Fixed v = SANE_FIX(value.toDouble());
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_STRING: {
            std::vector<char> buffer(size_t(qMax<SANE_Int>(d->size, 1)), '\0');
            const QByteArray text = value.toString().toUtf8();
            std::memcpy(buffer.data(), text.constData(), size_t(qMin<qsizetype>(text.size(), qsizetype(buffer.size()) - 1)));
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
            break;
        }
        default:
            break;
        }
        return;
    }
}

struct Frame {
    SANE_Parameters params;
    QByteArray data;
};

int sample(const Frame &f, int line, int index)
{
    const auto *row = reinterpret_cast<const uchar *>(f.data.constData()) + qsizetype(line) * f.params.bytes_per_line;
    if (f.params.depth == 16) {
        quint16 v;
        std::memcpy(&v, row + 2 * index, 2);
        return v >> 8;
    }
    if (f.params.depth == 1) // a set bit is black
        return (row[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    return row[index];
}

Result<QImage> toImage(const std::vector<Frame> &frames)
{
    const Error noPicture{SANE_STATUS_IO_ERROR, QStringLiteral("The scanner sent no picture.")};
    const Error unsupportedDepth{SANE_STATUS_UNSUPPORTED,
                                 QStringLiteral("The scanner sent pictures of an unsupported depth.")};
    const Frame &first = frames.front();
    const int width = first.params.pixels_per_line;
    const int bpl = first.params.bytes_per_line;
    if (width <= 0 || bpl <= 0)
        return noPicture;
    int lines = first.params.lines > 0 ? first.params.lines : int(first.data.size() / bpl);
    for (const Frame &f : frames)
        lines = qMin(lines, int(f.data.size() / qMax(f.params.bytes_per_line, 1)));
    if (lines <= 0)
        return noPicture;
    const int depth = first.params.depth;
    if (depth != 1 && depth != 8 && depth != 16)
        return unsupportedDepth;

    const SANE_Frame kind = first.params.format;
    if (kind == SANE_FRAME_GRAY) {
        QImage image(width, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(sample(first, y, x));
        }
        return image;
    }

    QImage image(width, lines, QImage::Format_RGB888);
    if (kind == SANE_FRAME_RGB) {
        if (depth == 1)
            return unsupportedDepth;
        for (int y = 0; y < lines; ++y) {
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width * 3; ++x)
                out[x] = uchar(sample(first, y, x));
        }
        return image;
    }

    // Three passes, one frame per colour, in whatever order the device sends them.
    image.fill(Qt::black);
    for (const Frame &f : frames) {
        const int channel = f.params.format == SANE_FRAME_RED ? 0 : f.params.format == SANE_FRAME_GREEN ? 1
                                                                : f.params.format == SANE_FRAME_BLUE  ? 2
                                                                                                       : -1;
        if (channel < 0)
            continue;
        for (int y = 0; y < lines; ++y) {
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[3 * x + channel] = uchar(sample(f, y, x));
        }
    }
    return image;
}

} // namespace

QString Source::label() const
{
    const QString device = QStringList({vendor, model}).join(QLatin1Char(' ')).trimmed();
    return device.isEmpty() ? name : device + QStringLiteral(" (") + name + QLatin1Char(')');
}

Result<QList<Source>> sources()
{
    Session session;
    if (!session.ok())
        return statusError(session.status());
    return listDevices();
}

QString currentSource()
{
    return g_current;
}

void setCurrentSource(const QString &name)
{
    g_current = name;
}

Result<Acquired> acquire(const QString &device, const QVariantMap &options, const std::atomic<bool> *cancel)
{
    Acquired result;
    Session session;
    if (!session.ok())
        return statusError(session.status());
    QString name = device.isEmpty() ? g_current : device;
    if (name.isEmpty()) {
        const auto found = listDevices();
        if (!found)
            return found.error();
        if (found->isEmpty())
            return Error{SANE_STATUS_INVAL, QStringLiteral("No scanner or camera was found.")};
        name = found->first().name;
    }

    Device dev(name);
    if (dev.status() != SANE_STATUS_GOOD)
        return statusError(dev.status());
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        setOption(dev.handle(), it.key(), it.value());

    std::vector<Frame> frames;
    std::vector<SANE_Byte> buffer(64 * 1024);
    bool cancelSent = false;
    auto checkCancel = [&] {
        if (cancel && cancel->load() && !cancelSent) {
            sane_cancel(dev.handle()); // the next read answers "cancelled"
            cancelSent = true;
        }
    };
    for (;;) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        SANE_Status status = sane_start(dev.handle());
        if (status == SANE_STATUS_GOOD) {
            Frame frame;
            status = sane_get_parameters(dev.handle(), &frame.params);
            while (status == SANE_STATUS_GOOD) {
                checkCancel();
                SANE_Int length = 0;
                status = sane_read(dev.handle(), buffer.data(), SANE_Int(buffer.size()), &length);
                if (status == SANE_STATUS_GOOD)
                    frame.data.append(reinterpret_cast<const char *>(buffer.data()), length);
            }
            if (status == SANE_STATUS_EOF) {
                const bool last = frame.params.last_frame;
                frames.push_back(std::move(frame));
                if (last)
                    break;
                continue;
            }
        }
        if (status == SANE_STATUS_CANCELLED || cancelSent) {
            result.cancelled = true;
            return result;
        }
        return statusError(status);
    }
    auto image = toImage(frames);
    if (!image)
        return image.error();
    result.image = std::move(image).value();
    return result;
}

} // namespace kv::scanner
