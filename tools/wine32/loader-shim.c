/* Preloaded into Debian's 32-bit Wine loader when it runs under qemu-i386 (tools/wine32/run.sh), on
 * machines whose kernel cannot execute 32-bit programs. It mends three things:
 *
 *  1. Address space. Debian ships no wine-preloader, so ntdll would find its ranges by probing
 *     with tens of thousands of fixed mmaps, which qemu-user takes as hints: about a minute per
 *     process. Here the ranges the preloader would hold are reserved up front (minus what is
 *     mapped already) and published through wine_main_preload_info, as the preloader does.
 *  2. Trap numbers. qemu 7.2 puts -1 in the signal context's trap number, so Wine takes every
 *     page fault for an "unexpected trap". The handlers Wine installs for SIGSEGV, SIGBUS, SIGILL,
 *     SIGFPE and SIGTRAP are wrapped; the wrapper derives the number from the signal first.
 *  3. Thread-local storage. qemu 7.2 keeps one GDT for all guest threads, so a TLS selector in the
 *     GDT (glibc's %gs, Wine's %fs) shows whichever thread set it last once a segment register is
 *     reloaded. Every thread gets its own LDT entry for %gs, and Wine's GDT probe is refused so it
 *     uses LDT entries for %fs too.
 *  4. Exit status. See exit() below.
 *
 * Built with gcc -m32 -nostdlib -shared: no 32-bit C library headers are needed, so the few calls
 * used are declared here. */

typedef unsigned int size_t;
typedef unsigned long long u64;

extern void *mmap(void *addr, size_t length, int prot, int flags, int fd, long offset);
extern int munmap(void *addr, size_t length);
extern int open(const char *path, int flags, ...);
extern int read(int fd, void *buffer, size_t count);
extern int close(int fd);
extern char *getenv(const char *name);
extern int unsetenv(const char *name);
extern void *malloc(size_t size);
extern void free(void *block);
extern void *dlsym(void *handle, const char *name);
#define RTLD_NEXT ((void *)-1l)

/* ---- 1. the preloader's reservations ---- */

struct preload_info { void *addr; size_t size; };
extern struct preload_info *wine_main_preload_info; /* defined by the loader, read by ntdll */

#define GRANULE 0x10000ULL
static struct preload_info reserved[64];
static int reserved_count;
static u64 in_use[256][2]; /* mapped ranges, rounded out to the granule */
static int in_use_count;

static u64 parse_hex(const char **text)
{
    u64 value = 0;
    for (;; ++*text) {
        const char c = **text;
        if (c >= '0' && c <= '9') value = value * 16 + (u64)(c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + (u64)(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') value = value * 16 + (u64)(c - 'A' + 10);
        else return value;
    }
}

static void note_mappings(void)
{
    static char maps[65536];
    int fd = open("/proc/self/maps", 0), length = 0, got;
    const char *line;
    if (fd < 0) return;
    while (length < (int)sizeof maps - 1 && (got = read(fd, maps + length, sizeof maps - 1 - length)) > 0)
        length += got;
    close(fd);
    maps[length] = 0;
    for (line = maps; *line && in_use_count < 256;) {
        u64 start = parse_hex(&line), end;
        if (*line++ != '-') break;
        end = parse_hex(&line);
        in_use[in_use_count][0] = start & ~(GRANULE - 1);
        in_use[in_use_count][1] = (end + GRANULE - 1) & ~(GRANULE - 1);
        ++in_use_count;
        while (*line && *line != '\n') ++line;
        if (*line) ++line;
    }
}

static void reserve_exactly(u64 start, u64 end)
{
    void *at;
    if (end <= start || reserved_count >= 63) return;
    at = mmap((void *)(size_t)start, (size_t)(end - start), 0 /* PROT_NONE */,
              0x02 | 0x20 | 0x4000 /* MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE */, -1, 0);
    if (at == (void *)-1) return;
    if ((size_t)at != (size_t)start) { /* a hint not taken: give it back */
        munmap(at, (size_t)(end - start));
        return;
    }
    reserved[reserved_count].addr = at;
    reserved[reserved_count].size = (size_t)(end - start);
    ++reserved_count;
}

/* Reserves the free parts of [start, end). */
static void reserve_free(u64 start, u64 end)
{
    while (start < end) {
        u64 gap_end = end, skip_to = 0;
        int i;
        for (i = 0; i < in_use_count; ++i) {
            if (in_use[i][0] <= start && in_use[i][1] > start) {
                if (in_use[i][1] > skip_to) skip_to = in_use[i][1];
            } else if (in_use[i][0] > start && in_use[i][0] < gap_end) {
                gap_end = in_use[i][0];
            }
        }
        if (skip_to) {
            start = skip_to;
            continue;
        }
        reserve_exactly(start, gap_end);
        start = gap_end;
    }
}

static int already_reserved(u64 start, u64 end)
{
    int i;
    for (i = 0; i < reserved_count; ++i)
        if ((size_t)reserved[i].addr <= start && (u64)(size_t)reserved[i].addr + reserved[i].size >= end) return 1;
    return 0;
}

static void reserve_preloader_ranges(void)
{
    const char *extra = getenv("WINEPRELOADRESERVE"); /* "start-end" in hexadecimal, as Wine sets it */
    int i, j;
    note_mappings();
    reserve_free(0x00000000ULL, 0x00010000ULL);  /* the null page area */
    reserve_free(0x00010000ULL, 0x00110000ULL);  /* the DOS area */
    reserve_free(0x00110000ULL, 0x20000000ULL);  /* low memory, where programs load */
    if (extra) {
        u64 start = parse_hex(&extra), end;
        if (*extra++ == '-') {
            end = (parse_hex(&extra) + GRANULE - 1) & ~(GRANULE - 1);
            start &= ~(GRANULE - 1);
            if (start && end > start && !already_reserved(start, end)) reserve_free(start, end);
        }
    }
    reserve_free(0x7f000000ULL, 0xffff0000ULL);  /* top-down allocations, shared user data, shared heap */
    for (i = 1; i < reserved_count; ++i) /* ntdll wants them in address order */
        for (j = i; j > 0 && (size_t)reserved[j - 1].addr > (size_t)reserved[j].addr; --j) {
            struct preload_info swap = reserved[j];
            reserved[j] = reserved[j - 1];
            reserved[j - 1] = swap;
        }
    reserved[reserved_count].addr = 0;
    reserved[reserved_count].size = 0;
    wine_main_preload_info = reserved;
}

/* ---- 2. trap numbers in the signal context ---- */

struct kernel_siginfo { int si_signo, si_errno, si_code; void *si_addr; };
typedef void (*info_handler)(int, struct kernel_siginfo *, void *);
struct kernel_sigaction { info_handler handler; unsigned int mask[32]; int flags; void (*restorer)(void); };
#define SA_SIGINFO 4
#define UC_TRAPNO_WORD 17 /* ucontext: flags, link, 3 words of stack, then gregs; REG_TRAPNO is gregs[12] */

static int (*next_sigaction)(int, const struct kernel_sigaction *, struct kernel_sigaction *);
static info_handler wine_handlers[65];

static unsigned int trap_of(int signal, const struct kernel_siginfo *info)
{
    switch (signal) {
    case 11: return info->si_code == 0x80 /* SI_KERNEL: general protection */ ? 13 : 14;
    case 7: return info->si_code == 1 /* BUS_ADRALN */ ? 17 : 14;
    case 4: return 6;
    case 8: return info->si_code == 1 ? 0 /* divide error */ : info->si_code == 2 ? 4 /* overflow */ : 16;
    case 5: return info->si_code == 2 /* TRAP_TRACE */ ? 1 : 3;
    }
    return 0xffffffffu;
}

static void handler_with_trap_number(int signal, struct kernel_siginfo *info, void *context)
{
    unsigned int *trapno = (unsigned int *)context + UC_TRAPNO_WORD;
    if (*trapno == 0xffffffffu && info) *trapno = trap_of(signal, info);
    wine_handlers[signal](signal, info, context);
}

static int mended_signal(int signal)
{
    return signal == 4 || signal == 5 || signal == 7 || signal == 8 || signal == 11;
}

int sigaction(int signal, const struct kernel_sigaction *action, struct kernel_sigaction *previous)
{
    int result;
    if (!next_sigaction) next_sigaction = dlsym(RTLD_NEXT, "sigaction");
    if (signal <= 0 || signal >= 65) return next_sigaction(signal, action, previous);
    if (action && mended_signal(signal) && (action->flags & SA_SIGINFO) && (size_t)action->handler > 1) {
        struct kernel_sigaction wrapped = *action;
        const info_handler before = wine_handlers[signal];
        wine_handlers[signal] = action->handler;
        wrapped.handler = handler_with_trap_number;
        result = next_sigaction(signal, &wrapped, previous);
        if (result) wine_handlers[signal] = before;
        else if (previous && previous->handler == handler_with_trap_number) previous->handler = before;
        return result;
    }
    result = next_sigaction(signal, action, previous);
    if (!result && previous && previous->handler == handler_with_trap_number) previous->handler = wine_handlers[signal];
    if (!result && action) wine_handlers[signal] = 0;
    return result;
}

/* ---- 3. one LDT selector per thread ---- */

struct user_desc { unsigned int entry_number, base_addr, limit, flags; };
#define TLS_DESCRIPTOR_FLAGS 0x51 /* 32-bit segment, limit in pages, usable */
#define SYS_MODIFY_LDT 123
#define SYS_RT_SIGPROCMASK 175
#define SYS_SET_THREAD_AREA 243

static int raw_syscall(int number, int a, int b, int c, int d)
{
    int result;
    __asm__ __volatile__("pushl %%ebx; movl %2, %%ebx; int $0x80; popl %%ebx"
                         : "=a"(result) : "0"(number), "r"(a), "c"(b), "d"(c), "S"(d) : "memory");
    return result;
}

static unsigned short read_gs(void) { unsigned short s; __asm__ __volatile__("movw %%gs, %0" : "=r"(s)); return s; }
static void load_gs(unsigned short s) { __asm__ __volatile__("movw %0, %%gs" : : "r"(s) : "memory"); }
static unsigned int thread_block(void) { unsigned int b; __asm__ __volatile__("movl %%gs:0, %0" : "=r"(b)); return b; }

static volatile int next_ldt_entry = 8191; /* handed out downwards; Wine takes its own from the bottom */
static unsigned short gdt_tls_selector;   /* glibc's original %gs, 0 when the mending is off */
static volatile int creating_thread;

/* Points a fresh LDT entry at this thread's TLS block and loads %gs with it. */
static int move_gs_to_ldt(void)
{
    struct user_desc entry;
    const int index = __sync_fetch_and_sub(&next_ldt_entry, 1);
    if (index < 4096) return -1;
    entry.entry_number = (unsigned int)index;
    entry.base_addr = thread_block();
    entry.limit = 0xfffff;
    entry.flags = TLS_DESCRIPTOR_FLAGS;
    if (raw_syscall(SYS_MODIFY_LDT, 0x11, (int)&entry, sizeof entry, 0) != 0) return -1;
    load_gs((unsigned short)((index << 3) | 7));
    return 0;
}

struct thread_start { void *(*function)(void *); void *argument; unsigned int mask[2]; };
static int (*next_pthread_create)(void *, const void *, void *(*)(void *), void *);

static void *start_on_own_selector(void *block)
{
    struct thread_start start = *(struct thread_start *)block;
    move_gs_to_ldt();
    free(block);
    raw_syscall(SYS_RT_SIGPROCMASK, 2 /* SIG_SETMASK */, (int)start.mask, 0, 8);
    return start.function(start.argument);
}

int pthread_create(void *thread, const void *attributes, void *(*function)(void *), void *argument)
{
    const unsigned short own = read_gs();
    unsigned int all[2] = {~0u, ~0u}, mask[2];
    struct thread_start *start;
    struct user_desc entry;
    int result;

    if (!next_pthread_create) next_pthread_create = dlsym(RTLD_NEXT, "pthread_create");
    if (!(own & 4) || !gdt_tls_selector || !(start = malloc(sizeof *start)))
        return next_pthread_create(thread, attributes, function, argument);
    /* No signal may run while %gs is borrowed; the child restores the mask once it has its own. */
    raw_syscall(SYS_RT_SIGPROCMASK, 0 /* SIG_BLOCK */, (int)all, (int)mask, 8);
    start->mask[0] = mask[0];
    start->mask[1] = mask[1];
    start->function = function;
    start->argument = argument;
    while (__sync_lock_test_and_set(&creating_thread, 1)) {}
    /* glibc's clone() copies the TLS descriptor of the current %gs for the child: give it the GDT
       slot, pointed at this thread's block, then take back this thread's own selector. */
    entry.entry_number = gdt_tls_selector >> 3;
    entry.base_addr = thread_block();
    entry.limit = 0xfffff;
    entry.flags = TLS_DESCRIPTOR_FLAGS;
    raw_syscall(SYS_SET_THREAD_AREA, (int)&entry, 0, 0, 0);
    load_gs(gdt_tls_selector);
    result = next_pthread_create(thread, attributes, start_on_own_selector, start);
    load_gs(own);
    __sync_lock_release(&creating_thread);
    raw_syscall(SYS_RT_SIGPROCMASK, 2, (int)mask, 0, 8);  /* `start` belongs to the child now */
    if (result) free(start);
    return result;
}

static long (*next_syscall)(long, long, long, long, long, long, long);

long syscall(long number, long a1, long a2, long a3, long a4, long a5, long a6)
{
    /* Wine asks for a free GDT entry for %fs with set_thread_area(entry -1): refuse, so it uses
       the LDT, whose entries are distinct per thread under qemu. */
    if (number == SYS_SET_THREAD_AREA && a1 && *(int *)a1 == -1 && gdt_tls_selector) return -1;
    if (!next_syscall) next_syscall = dlsym(RTLD_NEXT, "syscall");
    return next_syscall(number, a1, a2, a3, a4, a5, a6);
}

/* ---- 4. a quick exit ----
 * Once a process has told the Wine server that it ends, the server gives it half a second to be
 * gone and then kills it. exit() under emulation (the exit handlers of every loaded library) can
 * take longer on a busy machine, and the shell would then see status 137 in place of the
 * program's own. Standard streams are flushed; nothing else in a Wine process needs the handlers. */
extern int fflush(void *stream);
#define SYS_EXIT_GROUP 252

void exit(int status)
{
    fflush(0);
    for (;;) raw_syscall(SYS_EXIT_GROUP, status, 0, 0, 0);
}

__attribute__((constructor)) static void mend_loader(void)
{
    reserve_preloader_ranges();
    if (!getenv("KV_WINE32_SHARED_GDT")) {
        const unsigned short gs = read_gs();
        if (gs && !(gs & 4)) {
            gdt_tls_selector = gs;
            if (move_gs_to_ldt()) gdt_tls_selector = 0;
        }
    }
    unsetenv("LD_PRELOAD"); /* not for the processes this one starts: they come through run.sh */
}
