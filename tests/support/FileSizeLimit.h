#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of the process may grow past `bytes`: a write across the limit ends
// short and the next one fails, as on a disk that fills up part-way (the system names it "File
// too large" where a full disk says "No space left on device"). The signal the system sends for
// it is ignored meanwhile. Keep it around the writing alone: the test's own database may not grow
// either while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_set = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = m_set && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the test cannot show what it means to.
    bool isSet() const { return m_set; }

private:
    struct rlimit m_saved {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};
