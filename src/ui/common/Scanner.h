#pragma once
// Pictures from a scanner, through SANE. The windows call devices() and
// acquire(); tests put a backend of their own in front of SANE.
#include <QImage>
#include <QString>
#include <QVector>
#include <functional>

namespace Scanner {

struct Device {
    QString name;  // what acquire() takes, e.g. "test:0"
    QString label; // vendor, model and kind, for the choice
};

struct DeviceList {
    QVector<Device> devices;
    QString error; // "" when the list could be asked for
};

struct Scan {
    QImage image;  // null on failure
    QString error; // why not, for the message box
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// SANE itself: sane_init and sane_exit around each call.
DeviceList saneDevices();
// One frame of device ("" the first device): 8-bit grey or RGB.
Scan saneAcquire(const QString& device);

// What the windows use: SANE unless a test set a backend.
struct Backend {
    std::function<DeviceList()> devices;
    std::function<Scan(const QString& device)> acquire;
};
void setBackend(Backend b); // an empty backend restores SANE
DeviceList devices();
Scan acquire(const QString& device);

// The scanner chosen with スキャナ選択, used by later scans while the program
// runs ("" the first device).
QString chosenDevice();
void setChosenDevice(const QString& name);

} // namespace Scanner
