#pragma once
// A pseudo-terminal pair standing in for a serial cable. The program opens
// SlavePath() through TSerialConn; the test (or a simulated tool) plays the
// far end on the master side. The slave side is made raw at once, so bytes
// are passed unchanged and nothing is echoed, and a slave descriptor is kept
// open so the master does not see a hang-up while the program reconnects.
//
//   TPseudoTerminal pty;
//   conn.SetPortName(pty.SlavePath());
//   conn.bConnect();
//   pty.Write("OK]");
//   std::string got = pty.ReadExactly(4, 1000);   // real milliseconds
//   pty.CloseMaster();                            // the cable is pulled
#include <cstddef>
#include <string>

class TPseudoTerminal {
public:
    TPseudoTerminal();  // throws std::runtime_error when no pty can be had
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // The far end sends (all bytes, or throws).
    void Write(const std::string& bytes);
    // What arrived from the program within `realMs` real milliseconds, up to
    // `count` bytes; fewer when time ran out.
    std::string ReadExactly(std::size_t count, int realMs);
    // Everything waiting now, without waiting.
    std::string ReadAvailable();
    // Hangs up the far end, as a pulled cable or unplugged adapter does.
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
