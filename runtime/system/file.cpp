// Numbered files with a write buffer.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/system/file.h"
#include "runtime/system/file_internal.h"

namespace {

constexpr int32_t kBufferSize = 4096;  // the runtime-wide default
constexpr int32_t kStateIdle = 1;      // read state, or nothing pending
constexpr int32_t kStateWriting = 0;   // the buffer holds pending bytes

struct FileRecord {
    HANDLE handle;
    uint8_t* buffer;
    int32_t buffer_size;
    int32_t room;  // free bytes while writing; unconsumed bytes while reading
    int32_t reserved;
    int32_t state;
};

ObjectTable* file_table = nullptr;

void release_file(ObjNumber number) {
    file_close(number);
}

// Numbers of "any" files are addresses, so they are checked against the chain: a stale or
// foreign number is never dereferenced.
FileRecord* find_file(ObjNumber number) {
    if (!file_table) return nullptr;
    return static_cast<FileRecord*>(obj_lookup_strict(file_table, number));
}

HANDLE open_for_writing(const char* name) {
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING, 0,
                        nullptr);
    return h;
}

DWORD write_through(HANDLE h, const void* data, int32_t length) {
    DWORD wrote = 0;  // bytes the system refuses are lost without notice
    WriteFile(h, data, static_cast<DWORD>(length), &wrote, nullptr);
    return wrote;
}

// Leaves the read state: unread bytes are given back to the file position.
void enter_write_state(FileRecord* f) {
    if (f->state != kStateIdle) return;
    if (f->room > 0) SetFilePointer(f->handle, -f->room, nullptr, FILE_CURRENT);
    f->state = kStateWriting;
    f->room = f->buffer_size;
}

int32_t write_out(FileRecord* f) {
    if (f->state != kStateWriting || !f->buffer) return 0;
    const int32_t pending = f->buffer_size - f->room;
    f->room = f->buffer_size;
    if (pending == 0) return 0;
    return static_cast<int32_t>(write_through(f->handle, f->buffer, pending));
}

}  // namespace

void file_init() {
    file_table = obj_table_new(sizeof(FileRecord), 16, release_file);
    file_dir_reset();
}

void file_end() {
    if (file_table) obj_release_all(file_table);
}

intptr_t file_create(ObjNumber number, const char* name) {
    if (!file_table || !name) return 0;
    auto* f = static_cast<FileRecord*>(obj_claim(file_table, number));
    if (!f) return 0;  // not an object number, or no memory
    HANDLE h = open_for_writing(name);
    auto* buffer = h == INVALID_HANDLE_VALUE
                       ? nullptr
                       : static_cast<uint8_t*>(HeapAlloc(program_heap, 0, kBufferSize));
    if (!buffer) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        obj_release(file_table, obj_number_of(file_table, number, f));
        return 0;
    }
    *f = FileRecord{h, buffer, kBufferSize, 0, 0, kStateIdle};
    return number == -1 ? obj_number_of(file_table, number, f) : reinterpret_cast<intptr_t>(h);
}

int32_t file_is_open(ObjNumber number) {
    return find_file(number) != nullptr;
}

int32_t file_write_data(ObjNumber number, const void* data, int32_t length) {
    FileRecord* f = find_file(number);
    if (!f || !data || length <= 0) return 0;
    if (!f->buffer) return static_cast<int32_t>(write_through(f->handle, data, length));
    enter_write_state(f);
    if (length < f->room) {
        std::memcpy(f->buffer + (f->buffer_size - f->room), data, static_cast<size_t>(length));
        f->room -= length;
        return length;
    }
    write_out(f);
    if (length >= f->buffer_size)
        return static_cast<int32_t>(write_through(f->handle, data, length));
    std::memcpy(f->buffer, data, static_cast<size_t>(length));
    f->room -= length;
    return length;
}

int32_t file_flush(ObjNumber number) {
    FileRecord* f = find_file(number);
    return f ? write_out(f) : 0;
}

void file_close(ObjNumber number) {
    if (number == -1) return;
    FileRecord* f = find_file(number);
    if (!f) return;
    write_out(f);
    if (f->buffer) HeapFree(program_heap, 0, f->buffer);
    CloseHandle(f->handle);
    obj_release(file_table, number);
}
