#include "ui/common/Scanner.h"

#include <QByteArray>
#include <sane/sane.h>

#include <cstring>

namespace Scanner {

namespace {

// A picture larger than this is refused rather than read into memory.
constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;

QString statusText(SANE_Status s) {
    return QString::fromUtf8(sane_strstatus(s));
}

// sane_init ... sane_exit for one use.
struct Session {
    SANE_Status status;
    Session() {
        SANE_Int version = 0;
        status = sane_init(&version, nullptr);
    }
    ~Session() {
        if (status == SANE_STATUS_GOOD) sane_exit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// An open device, cancelled and closed however the scan ends.
struct Open {
    SANE_Handle h = nullptr;
    ~Open() {
        if (!h) return;
        sane_cancel(h);
        sane_close(h);
    }
};

Scan failed(const QString& why) {
    Scan s;
    s.error = why;
    return s;
}

QString noScanner() {
    return QStringLiteral("スキャナが見つかりません");
}

Backend& backend() {
    static Backend b;
    return b;
}

QString& chosen() {
    static QString c;
    return c;
}

} // namespace

DeviceList saneDevices() {
    DeviceList out;
    Session s;
    if (s.status != SANE_STATUS_GOOD) {
        out.error = statusText(s.status);
        return out;
    }
    const SANE_Device** list = nullptr;
    const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD) {
        out.error = statusText(st);
        return out;
    }
    for (int i = 0; list && list[i]; ++i) {
        const SANE_Device* d = list[i];
        Device dev;
        dev.name = QString::fromUtf8(d->name);
        dev.label =
            QStringLiteral("%1 %2 (%3)")
                .arg(QString::fromUtf8(d->vendor), QString::fromUtf8(d->model), QString::fromUtf8(d->type));
        out.devices.push_back(dev);
    }
    return out;
}

namespace {

// One frame of 8-bit grey or RGB samples is all that is read.
bool readable(const SANE_Parameters& p) {
    return (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) && p.depth == 8 && p.last_frame;
}

Scan unsupported(const SANE_Parameters& p) {
    return failed(QStringLiteral("対応していない画像形式です（形式 %1、%2 ビット）")
                      .arg(static_cast<int>(p.format))
                      .arg(p.depth));
}

} // namespace

Scan saneAcquire(const QString& device) {
    Session s;
    if (s.status != SANE_STATUS_GOOD) return failed(statusText(s.status));
    QByteArray name = device.toUtf8();
    if (name.isEmpty()) {
        const SANE_Device** list = nullptr;
        const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
        if (st != SANE_STATUS_GOOD) return failed(statusText(st));
        if (!list || !list[0]) return failed(noScanner());
        name = QByteArray(list[0]->name);
    }
    Open dev;
    SANE_Status st = sane_open(name.constData(), &dev.h);
    if (st != SANE_STATUS_GOOD) {
        dev.h = nullptr;
        return failed(statusText(st));
    }
    SANE_Parameters p;
    std::memset(&p, 0, sizeof p);
    // A format refused before the scan starts needs no cancel: cancelling a
    // running scan stops the backend's reader, and some backends leave the C
    // library's locale lock held when that happens, so the program then
    // hangs on exit.
    if (sane_get_parameters(dev.h, &p) == SANE_STATUS_GOOD && !readable(p)) return unsupported(p);
    st = sane_start(dev.h);
    if (st != SANE_STATUS_GOOD) return failed(statusText(st));
    std::memset(&p, 0, sizeof p);
    st = sane_get_parameters(dev.h, &p);
    if (st != SANE_STATUS_GOOD) return failed(statusText(st));
    if (!readable(p)) return unsupported(p);
    const int channels = p.format == SANE_FRAME_GRAY ? 1 : 3;
    const int width = p.pixels_per_line;
    const int stride = p.bytes_per_line;
    if (width <= 0 || qint64(stride) < qint64(width) * channels)
        return failed(QStringLiteral("画像の大きさが正しくありません"));
    if (p.lines > 0 && qint64(stride) * p.lines > kMaxBytes)
        return failed(QStringLiteral("画像が大きすぎます"));

    // Lines may be unknown (-1) until the scanner stops sending.
    QByteArray data;
    if (p.lines > 0) data.reserve(stride * p.lines);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Int len = 0;
        st = sane_read(dev.h, reinterpret_cast<SANE_Byte*>(chunk.data()), static_cast<SANE_Int>(chunk.size()),
                       &len);
        if (st == SANE_STATUS_EOF) break;
        if (st != SANE_STATUS_GOOD) return failed(statusText(st));
        if (data.size() + qint64(len) > kMaxBytes) return failed(QStringLiteral("画像が大きすぎます"));
        data.append(chunk.constData(), len);
    }

    // A scanner that stops early gives the whole lines it sent.
    qint64 rows = data.size() / stride;
    if (p.lines > 0 && rows > p.lines) rows = p.lines;
    if (rows <= 0) return failed(QStringLiteral("画像がありません"));
    QImage img(width, static_cast<int>(rows),
               channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (img.isNull()) return failed(QStringLiteral("画像が大きすぎます"));
    for (int y = 0; y < rows; ++y)
        std::memcpy(img.scanLine(y), data.constData() + qint64(y) * stride, size_t(width) * channels);
    Scan out;
    out.image = img;
    return out;
}

void setBackend(Backend b) {
    backend() = std::move(b);
}

DeviceList devices() {
    return backend().devices ? backend().devices() : saneDevices();
}

Scan acquire(const QString& device) {
    return backend().acquire ? backend().acquire(device) : saneAcquire(device);
}

QString chosenDevice() {
    return chosen();
}

void setChosenDevice(const QString& name) {
    chosen() = name;
}

} // namespace Scanner
