// The lock that tells a second editor, ours or an office suite's, that a document is open. It is
// the file ".~lock.<name>#" beside the document, as office suites make it, holding one line:
//
//   <user>,<host>,<process id>,<time written, UTC ISO 8601>;
//
// It is made with O_EXCL, so two editors that open the file at the same moment cannot both own it.
#pragma once

#include <string>

// Who holds a lock.
struct kvx_SEditLockOwner {
    std::string m_User;
    std::string m_Host;
    long m_Pid = 0;
    std::string m_Time;
};

class kvx_CEditLock {
public:
    enum class EResult {
        Taken,       // the lock is ours now (a stale one was taken over quietly)
        HeldByOther, // a live editor holds it; see GetOther
        NoLock,      // the directory takes no lock file (read-only, ...): there is none
    };

    kvx_CEditLock() = default;
    ~kvx_CEditLock() { Release(); }
    kvx_CEditLock(const kvx_CEditLock&) = delete;
    kvx_CEditLock& operator=(const kvx_CEditLock&) = delete;

    // Tries to lock the document at DocPath; a lock held before is released first. A lock of a
    // process that no longer runs on this host (a crash, a kill) is stale and taken over; one of
    // another host is respected, since there is no telling whether its process runs.
    EResult Take(const std::string& DocPath);
    // Removes the lock file when it is still ours.
    void Release();
    bool IsHeld() const noexcept { return !m_LockPath.empty(); }
    const kvx_SEditLockOwner& GetOther() const noexcept { return m_Other; }

    // The lock file of a document.
    static std::string PathFor(const std::string& DocPath);
    // Reads the lock file at LockPath; false when there is none or it does not read.
    static bool ReadOwner(const std::string& LockPath, kvx_SEditLockOwner& Owner);
    // True when Owner's process is gone: it ran on this host and the process id is free.
    static bool IsStale(const kvx_SEditLockOwner& Owner);
    // This process as a lock names it.
    static kvx_SEditLockOwner Me();
    // "user on host (process 123, since ...)" for a message.
    static std::string Describe(const kvx_SEditLockOwner& Owner);

private:
    bool Create(const std::string& LockPath);

    std::string m_LockPath;
    kvx_SEditLockOwner m_Other;
};
