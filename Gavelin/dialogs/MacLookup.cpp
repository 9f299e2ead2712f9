#include "MacLookup.h"

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"
#include "base/Thread.h"

namespace {

// What one thread needs, its own copies: the window and its lookup object may go while it runs.
struct LookupJob {
    std::shared_ptr<CWorkerEvents<MacLookupAnswer>> Events;
    UINT Run = 0;
    MacQueryTable Queries = {};
    bool HaveAddress = false;
    DWORD Address = 0;
    std::wstring HostName;
};

// The lookup threads of the process, which nobody joins: kept so that a test can wait for their end. Ended ones are
// closed when the next one starts.
class LookupThreads {
public:
    static LookupThreads& Get()
    {
        static LookupThreads threads;
        return threads;
    }
    void Add(ScopedHandle thread)
    {
        ScopedLock lock(m_lock);
        std::erase_if(m_threads, [](const ScopedHandle& ended) {
            return WaitForSingleObject(ended.Get(), 0) == WAIT_OBJECT_0;
        });
        m_threads.push_back(std::move(thread));
    }
    bool WaitForAll(DWORD timeoutMs)
    {
        // Waited on copies: the list may change meanwhile.
        std::vector<ScopedHandle> waited;
        {
            ScopedLock lock(m_lock);
            for (const ScopedHandle& thread : m_threads) {
                HANDLE copy = nullptr;
                if (DuplicateHandle(GetCurrentProcess(), thread.Get(), GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE,
                                    0)) {
                    waited.emplace_back(copy);
                }
            }
        }
        const DWORD start = GetTickCount();
        for (const ScopedHandle& thread : waited) {
            const DWORD spent = GetTickCount() - start;
            if (WaitForSingleObject(thread.Get(), spent < timeoutMs ? timeoutMs - spent : 0) != WAIT_OBJECT_0) {
                return false;
            }
        }
        return true;
    }

private:
    CriticalSection m_lock;
    std::vector<ScopedHandle> m_threads;
};

unsigned __stdcall LookupThreadProc(void* argument)
{
    std::unique_ptr<LookupJob> job(static_cast<LookupJob*>(argument));
    MacLookupAnswer answer;
    MacLookup outcome = MacLookup::NotFound;
    try {
        // A lookup given up stops before its next query; the one under way cannot be interrupted.
        outcome = FindHostMacUnless(job->Queries, job->HaveAddress, job->Address, job->HostName, answer.Mac,
                                    [&job] { return job->Events->CurrentRun() != job->Run; });
    } catch (...) {
        // Nothing found: the window still hears that the lookup has ended.
        outcome = MacLookup::NotFound;
    }
    answer.Found = outcome == MacLookup::Found;
    if (outcome != MacLookup::Stopped) job->Events->Post(job->Run, answer);
    return 0;
}

}  // namespace

CMacLookup::CMacLookup() : m_events(std::make_shared<CWorkerEvents<MacLookupAnswer>>()) {}

CMacLookup::~CMacLookup()
{
    GiveUp();
    // The threads keep the events: none of them may post to a window that may be gone.
    m_events->Bind(nullptr, 0);
}

void CMacLookup::Bind(HWND window, UINT message)
{
    m_events->Bind(window, message);
}

HRESULT CMacLookup::Start(const MacQueryTable& queries, bool haveAddress, DWORD address, const std::wstring& hostName)
{
    if (m_running) return HRESULT_FROM_WIN32(ERROR_BUSY);
    const UINT run = m_events->BeginRun();
    auto job = std::make_unique<LookupJob>(LookupJob{m_events, run, queries, haveAddress, address, hostName});
    ScopedHandle thread;
    const HRESULT hr = StartThread(LookupThreadProc, job.get(), thread, 0, true);
    if (FAILED(hr)) {
        m_events->EndRun();
        return hr;
    }
    job.release();  // the thread's now
    const HANDLE handle = thread.Get();
    LookupThreads::Get().Add(std::move(thread));
    ResumeThread(handle);
    m_running = true;
    return S_OK;
}

bool CMacLookup::TakeFrom(std::vector<MacLookupAnswer> answers, MacLookupAnswer& answer)
{
    if (!m_running || answers.empty()) return false;
    answer = answers.back();
    m_running = false;
    return true;
}

bool CMacLookup::TakeAnswer(MacLookupAnswer& answer)
{
    return TakeFrom(m_events->Take(), answer);
}

bool CMacLookup::TakeLostAnswer(MacLookupAnswer& answer)
{
    return TakeFrom(m_events->TakeLost(), answer);
}

void CMacLookup::GiveUp()
{
    // The run's late post is dropped, and a notice already on its way finds no answer to take.
    m_events->EndRun();
    m_running = false;
}

bool CMacLookup::WaitForAllThreads(DWORD timeoutMs)
{
    return LookupThreads::Get().WaitForAll(timeoutMs);
}
