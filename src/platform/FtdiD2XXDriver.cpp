/*
 * Drives FTDI chips through libftdi1, using libusb and sysfs to tell where a device sits and who
 * holds it. A listing is stored and handed out later, while opening searches the bus afresh by
 * serial number and yields a handle that the other device calls look up. Received bytes go from
 * the chip through Fetch into a queue per device, which Read empties and GetStatus measures. One
 * mutex guards the listing, the open devices and their queues; Read gives it up between attempts.
 */
#include "platform/FtdiD2XXDriver.h"

#include <libusb.h>
#include <ftdi.h>

#include <algorithm>
#include <filesystem>

#include "platform/Clock.h"

namespace qvp {
namespace {

// Size of each buffer given to ftdi_usb_get_strings, terminating zero included.
constexpr int StringSize = 128;

// Frees the context on the early returns; a successful open releases it to the TDevice instead.
struct TContextDeleter {
    void operator()(ftdi_context* c) const { ftdi_free(c); }
};
using TContext = std::unique_ptr<ftdi_context, TContextDeleter>;

// Frees the whole chain from its head, so the items and their dev pointers may be used only while
// the owner lives.
struct TListDeleter {
    void operator()(ftdi_device_list* l) const { ftdi_list_free2(l); }
};

// "bus-port.port.port", the name sysfs gives the device.
std::string Location(libusb_device* dev)
{
    // USB nests ports at most seven deep, so eight slots are enough. Bus 1 with ports 4 and 2
    // gives "1-4.2"; an n of zero or below leaves the bus number alone.
    std::uint8_t ports[8] = {};
    const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    std::string text = std::to_string(libusb_get_bus_number(dev));
    for (int i = 0; i < n; ++i) text += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return text;
}

// Another program holds the device when the kernel shows its first interface
// claimed from user space.
bool ClaimedByUserSpace(const std::string& location)
{
    std::error_code ec;
    // The link points to the driver's folder, whose last part is the driver's name. An interface
    // with no driver bound has no link; ec is then set and the answer is false.
    const auto driver = std::filesystem::read_symlink("/sys/bus/usb/devices/" + location + ":1.0/driver", ec);
    return !ec && driver.filename() == "usbfs";
}

}  // namespace

TFtdiD2XXDriver::TFtdiD2XXDriver() = default;

// Closes what callers left open. It takes no lock, so no other call may still be running on this
// object.
TFtdiD2XXDriver::~TFtdiD2XXDriver()
{
    for (auto& [handle, device] : open_) {
        ftdi_usb_close(device->Context);
        ftdi_free(device->Context);
    }
}

// Callers must already hold mutex_, which is not recursive, so it cannot be taken again here. The
// pointer is good only until Close erases the entry, so it must not be kept past the lock.
TFtdiD2XXDriver::TDevice* TFtdiD2XXDriver::Find(TD2XXHandle handle)
{
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.get();
}

TD2XXStatus TFtdiD2XXDriver::CreateDeviceInfoList(std::uint32_t& count)
{
    std::lock_guard lock(mutex_);
    count = 0;
    // Cleared before anything can fail, so after an error the count is 0 and GetDeviceInfoList
    // gives an empty list, not the previous one.
    listed_.clear();
    TContext ctx(ftdi_new());
    // No USB subsystem at all (a container, a machine without USB): no devices.
    if (!ctx) return TD2XXStatus::Ok;
    ftdi_device_list* raw = nullptr;
    // Vendor and product 0 make libftdi search for its built-in set of FTDI ids.
    const int found = ftdi_usb_find_all(ctx.get(), &raw, 0, 0);
    std::unique_ptr<ftdi_device_list, TListDeleter> list(raw);
    if (found < 0) return TD2XXStatus::IoError;
    for (ftdi_device_list* item = raw; item; item = item->next) {
        TListed entry;
        entry.Location = Location(item->dev);
        char description[StringSize] = {};
        char serial[StringSize] = {};
        // A device we may not open (permissions) is still listed, without strings.
        ftdi_usb_get_strings(ctx.get(), item->dev, nullptr, 0, description, StringSize, serial, StringSize);
        entry.Info.Description = description;
        entry.Info.SerialNumber = serial;
        // Compared by place on the bus, because a device listed without strings has no serial
        // number to compare.
        const bool ours = std::any_of(open_.begin(), open_.end(),
                                      [&](const auto& o) { return o.second->Location == entry.Location; });
        if (ours || ClaimedByUserSpace(entry.Location)) entry.Info.Flags |= TD2XXDeviceInfo::OpenedFlag;
        listed_.push_back(std::move(entry));
    }
    count = static_cast<std::uint32_t>(listed_.size());
    return TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::GetDeviceInfoList(std::vector<TD2XXDeviceInfo>& devices)
{
    std::lock_guard lock(mutex_);
    devices.clear();
    for (const auto& entry : listed_) devices.push_back(entry.Info);
    return TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::OpenBySerialNumber(const std::string& serialNumber, TD2XXHandle& handle)
{
    std::lock_guard lock(mutex_);
    handle = 0;
    // A device whose strings could not be read is listed with an empty serial number, so an empty
    // one cannot pick out a device.
    if (serialNumber.empty()) return TD2XXStatus::InvalidParameter;
    TContext ctx(ftdi_new());
    if (!ctx) return TD2XXStatus::DeviceNotFound;
    ftdi_device_list* raw = nullptr;
    const int found = ftdi_usb_find_all(ctx.get(), &raw, 0, 0);
    std::unique_ptr<ftdi_device_list, TListDeleter> list(raw);
    if (found < 0) return TD2XXStatus::IoError;
    for (ftdi_device_list* item = raw; item; item = item->next) {
        char serial[StringSize] = {};
        // An unreadable device is passed over rather than ending the search, as the wanted one may
        // come later in the list.
        if (ftdi_usb_get_strings(ctx.get(), item->dev, nullptr, 0, nullptr, 0, serial, StringSize) < 0) continue;
        if (serialNumber != serial) continue;
        // Has to be set before the open, which consults the mode when it claims the interface.
        ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
        // Fails when another program has claimed the device.
        if (ftdi_usb_open_dev(ctx.get(), item->dev) < 0) return TD2XXStatus::DeviceNotOpened;
        auto device = std::make_unique<TDevice>();
        device->Location = Location(item->dev);
        // TDevice holds a plain pointer and frees nothing itself, so from here on Close or the
        // destructor must free the context.
        device->Context = ctx.release();
        // Counting up from 1 keeps 0 free for "no device", and a closed handle is not handed out
        // again for a new device.
        handle = nextHandle_++;
        open_[handle] = std::move(device);
        return TD2XXStatus::Ok;
    }
    return TD2XXStatus::DeviceNotFound;
}

TD2XXStatus TFtdiD2XXDriver::GetComPortNumber(TD2XXHandle handle, std::int32_t& port)
{
    std::lock_guard lock(mutex_);
    port = -1;
    // Opened through USB directly, the device has no system port here.
    return Find(handle) ? TD2XXStatus::NotSupported : TD2XXStatus::InvalidHandle;
}

TD2XXStatus TFtdiD2XXDriver::SetBaudRate(TD2XXHandle handle, std::uint32_t baud)
{
    std::lock_guard lock(mutex_);
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    // Checked while still unsigned, since libftdi takes an int; 12000000 itself is accepted.
    if (baud == 0 || baud > 12000000) return TD2XXStatus::InvalidParameter;
    return ftdi_set_baudrate(d->Context, static_cast<int>(baud)) < 0 ? TD2XXStatus::IoError : TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::SetDataCharacteristics(TD2XXHandle handle, std::uint8_t wordLength,
                                                    std::uint8_t stopBits, std::uint8_t parity)
{
    std::lock_guard lock(mutex_);
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    // All three values are translated before the chip is touched, so an unknown parity leaves the
    // word length and stop bits as they were.
    ftdi_bits_type bits;
    switch (wordLength) {
        case WordLength7: bits = BITS_7; break;
        case WordLength8: bits = BITS_8; break;
        default: return TD2XXStatus::InvalidParameter;
    }
    ftdi_stopbits_type stop;
    switch (stopBits) {
        case StopBits1: stop = STOP_BIT_1; break;
        case StopBits2: stop = STOP_BIT_2; break;
        default: return TD2XXStatus::InvalidParameter;
    }
    ftdi_parity_type par;
    switch (parity) {
        case ParityNone: par = NONE; break;
        case ParityOdd: par = ODD; break;
        case ParityEven: par = EVEN; break;
        case ParityMark: par = MARK; break;
        case ParitySpace: par = SPACE; break;
        default: return TD2XXStatus::InvalidParameter;
    }
    return ftdi_set_line_property(d->Context, bits, stop, par) < 0 ? TD2XXStatus::IoError : TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::SetFlowControl(TD2XXHandle handle, std::uint16_t flow, std::uint8_t xon,
                                            std::uint8_t xoff)
{
    std::lock_guard lock(mutex_);
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    int result;
    // Only FlowXonXoff uses the xon and xoff characters; the other modes ignore them.
    switch (flow) {
        case FlowNone: result = ftdi_setflowctrl(d->Context, SIO_DISABLE_FLOW_CTRL); break;
        case FlowRtsCts: result = ftdi_setflowctrl(d->Context, SIO_RTS_CTS_HS); break;
        case FlowDtrDsr: result = ftdi_setflowctrl(d->Context, SIO_DTR_DSR_HS); break;
        case FlowXonXoff: result = ftdi_setflowctrl_xonxoff(d->Context, xon, xoff); break;
        default: return TD2XXStatus::InvalidParameter;
    }
    return result < 0 ? TD2XXStatus::IoError : TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::SetTimeouts(TD2XXHandle handle, std::uint32_t readMs, std::uint32_t writeMs)
{
    std::lock_guard lock(mutex_);
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    // Read measures its own waiting against this value, so it is only stored; the write limit is
    // handed to libftdi as its USB time-out.
    d->ReadTimeoutMs = readMs;
    // The field is a signed int: 0xFFFFFFFF is capped to 0x7FFFFFFF instead of turning into -1.
    d->Context->usb_write_timeout = static_cast<int>(std::min<std::uint32_t>(writeMs, 0x7FFFFFFF));
    return TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::Purge(TD2XXHandle handle, std::uint32_t mask)
{
    std::lock_guard lock(mutex_);
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    // tciflush/tcoflush, not the older purge calls: those name the chip's
    // buffers the wrong way round and would drop what is waiting to be sent.
    if (mask & PurgeRx) {
        // Bytes already fetched are out of the chip's reach, so without this the next Read would
        // still return them after the flush.
        d->Rx.clear();
        if (ftdi_tciflush(d->Context) < 0) return TD2XXStatus::IoError;
    }
    // With both bits set, a failed receive flush has already returned, and the transmit side is
    // left alone.
    if ((mask & PurgeTx) && ftdi_tcoflush(d->Context) < 0) return TD2XXStatus::IoError;
    return TD2XXStatus::Ok;
}

// Needs mutex_ held. It makes one read of at most 512 bytes, so a longer backlog takes several
// calls; no data is Ok and adds nothing.
TD2XXStatus TFtdiD2XXDriver::Fetch(TDevice& device)
{
    std::uint8_t chunk[512];
    const int n = ftdi_read_data(device.Context, chunk, sizeof chunk);
    if (n < 0) return TD2XXStatus::IoError;
    device.Rx.insert(device.Rx.end(), chunk, chunk + n);
    return TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::GetStatus(TD2XXHandle handle, std::uint32_t& rxBytes, std::uint32_t& txBytes,
                                       std::uint32_t& eventStatus)
{
    std::lock_guard lock(mutex_);
    // Only rxBytes is filled in below; the other two stay 0.
    rxBytes = txBytes = eventStatus = 0;
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    const TD2XXStatus status = Fetch(*d);
    // Counted even when the fetch failed, because bytes queued earlier can still be read.
    rxBytes = static_cast<std::uint32_t>(d->Rx.size());
    return status;
}

TD2XXStatus TFtdiD2XXDriver::Read(TD2XXHandle handle, std::uint8_t* buffer, std::uint32_t count,
                                  std::uint32_t& read)
{
    read = 0;
    if (!buffer && count > 0) return TD2XXStatus::InvalidParameter;
    IClock& clock = Clock();
    const std::uint64_t start = clock.TickMs();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Looked up again on each pass: another thread may have closed the handle during the
            // sleep, which frees the device.
            TDevice* d = Find(handle);
            if (!d) return TD2XXStatus::InvalidHandle;
            // The chip is asked only when the queue cannot cover the rest: with count 10, read 4
            // and 5 bytes queued, 5 < 6 leads to a fetch. After a failure, read still tells how
            // many bytes earlier passes copied.
            if (d->Rx.size() < count - read && Fetch(*d) != TD2XXStatus::Ok) return TD2XXStatus::IoError;
            while (read < count && !d->Rx.empty()) {
                buffer[read++] = d->Rx.front();
                d->Rx.pop_front();
            }
            // Tested after the copying, so a time-out of 0 still makes one attempt and returns
            // what was there.
            if (read == count || clock.TickMs() - start >= d->ReadTimeoutMs) return TD2XXStatus::Ok;
        }
        // Unlocked, so that a close or a status from another thread is not held up.
        clock.SleepMs(1);
    }
}

TD2XXStatus TFtdiD2XXDriver::Write(TD2XXHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                                   std::uint32_t& written)
{
    std::lock_guard lock(mutex_);
    written = 0;
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    // Comes after the handle check, so an empty write to a closed handle still reports
    // InvalidHandle.
    if (count == 0) return TD2XXStatus::Ok;
    if (!buffer) return TD2XXStatus::InvalidParameter;
    const int n = ftdi_write_data(d->Context, buffer, static_cast<int>(count));
    if (n < 0) return TD2XXStatus::IoError;
    written = static_cast<std::uint32_t>(n);
    // A short write is an error, but written still tells how many bytes were taken.
    return written == count ? TD2XXStatus::Ok : TD2XXStatus::IoError;
}

TD2XXStatus TFtdiD2XXDriver::GetCommState(TD2XXHandle handle)
{
    std::lock_guard lock(mutex_);
    TDevice* d = Find(handle);
    if (!d) return TD2XXStatus::InvalidHandle;
    unsigned short modemStatus = 0;
    // The status bits are discarded; what matters is whether the request succeeds, which it cannot
    // once the device is unplugged.
    return ftdi_poll_modem_status(d->Context, &modemStatus) < 0 ? TD2XXStatus::IoError : TD2XXStatus::Ok;
}

TD2XXStatus TFtdiD2XXDriver::Close(TD2XXHandle handle)
{
    std::lock_guard lock(mutex_);
    const auto it = open_.find(handle);
    if (it == open_.end()) return TD2XXStatus::InvalidHandle;
    // The context is closed and freed before the erase, which destroys the TDevice and with it the
    // last pointer to the context.
    ftdi_usb_close(it->second->Context);
    ftdi_free(it->second->Context);
    open_.erase(it);
    return TD2XXStatus::Ok;
}

}  // namespace qvp
