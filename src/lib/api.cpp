// The library's functions: each checks its arguments, runs the conversion's steps as the
// command line does, and turns what they made of the file into a status and the program's
// message. No exception leaves a function.
#include <tesmor/tesmor.h>

#include <cstring>
#include <new>
#include <string>

#include "front/base/kept_buffer.hpp"
#include "front/conversion.hpp"
#include "front/messages.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

// failed() casts a file_error straight to a tesmor_status, so the two enumerations must agree
// number by number; a value that moves in one of them stops the build here.
static_assert(static_cast<int>(file_error::unsupported_format) == TESMOR_UNSUPPORTED_FORMAT);
static_assert(static_cast<int>(file_error::unsupported_camera) == TESMOR_UNSUPPORTED_CAMERA);
static_assert(static_cast<int>(file_error::short_file) == TESMOR_SHORT_FILE);
static_assert(static_cast<int>(file_error::too_large) == TESMOR_TOO_LARGE);
static_assert(static_cast<int>(file_error::out_of_memory) == TESMOR_OUT_OF_MEMORY);
static_assert(static_cast<int>(file_error::system_error) == TESMOR_SYSTEM_ERROR);
// A format is the index of its row of writer_options.
static_assert(writer_options[TESMOR_PGM8].writer == write_pgm8);
static_assert(writer_options[TESMOR_PSD].writer == write_psd);
static_assert(writer_options[TESMOR_PGM16].writer == write_pgm16);
static_assert(writer_options[TESMOR_TIFF8].writer == write_tiff8);
static_assert(writer_options[TESMOR_TIFF16].writer == write_tiff16);
// The exclusive upper bound of a format: prepare() and tesmor_format_extension() test against it
// before they index writer_options.
constexpr int format_count = static_cast<int>(std::size(writer_options));

// The memory that the library hands out (samples and encoded files) comes from the same
// allocation as the program's raster, with its length in front so that one call frees it.
// The front keeps the samples aligned for vector loads.
constexpr std::size_t length_field = 64;

// Returns the address just past the length field, or null when the allocation fails. For 100 bytes
// it takes 164 and hands out base + 64.
void* allocate_handed_out(std::size_t bytes) noexcept {
  // Without this test the sum below would wrap round to a small number, and the block would be far
  // shorter than asked for.
  if (bytes > SIZE_MAX - length_field) return nullptr;
  auto* base = static_cast<unsigned char*>(allocate_large(length_field + bytes));
  if (base == nullptr) return nullptr;
  // The length noted is the caller's, without the field itself; free_handed_out adds the field
  // again.
  std::memcpy(base, &bytes, sizeof bytes);
  return base + length_field;
}

// Takes only what allocate_handed_out returned, since it reads the length from the 64 bytes in
// front of data. Null is passed by, so callers need not test for it.
void free_handed_out(void* data) noexcept {
  if (data == nullptr) return;
  unsigned char* base = static_cast<unsigned char*>(data) - length_field;
  std::size_t bytes = 0;
  std::memcpy(&bytes, base, sizeof bytes);
  free_large(base, length_field + bytes);
}

// Resets the whole record, so that no message of an earlier failure stays in it. A caller that
// wants only the status passes null.
tesmor_status succeeded(tesmor_error* error) {
  if (error != nullptr) {
    error->status = TESMOR_OK;
    error->system_error = 0;
    error->message[0] = '\0';
  }
  return TESMOR_OK;
}

// The status is returned even when error is null; only the details are then lost.
tesmor_status failed(tesmor_error* error, const file_outcome& outcome, const decoder_state& st,
                     const char* format, const char* output_name = nullptr) {
  const auto status = static_cast<tesmor_status>(outcome.error);
  if (error != nullptr) {
    // file_message is given no size, so the caller's field must be exactly as long as it expects.
    static_assert(sizeof error->message == front_messages::file_message_size);
    error->status = status;
    // The system's number goes out only with the status it belongs to; with any other it is 0.
    error->system_error = outcome.error == file_error::system_error ? outcome.system_error : 0;
    front_messages::file_message(outcome, st, format, output_name, error->message);
  }
  return status;
}

// Built on an empty record, so it can also be called where no decoder_state is at hand, as in the
// handler of guarded().
tesmor_status out_of_memory(tesmor_error* error) {
  file_outcome outcome;
  outcome.error = file_error::out_of_memory;
  return failed(error, outcome, decoder_state{}, "");
}

tesmor_status bad_argument(tesmor_error* error, const char* argument) {
  if (error != nullptr) {
    error->status = TESMOR_BAD_ARGUMENT;
    error->system_error = 0;
    front_messages::bad_argument(argument, error->message);
  }
  return TESMOR_BAD_ARGUMENT;
}

// Runs the call; an allocation that fails in it is an out-of-memory status, and no other
// exception is thrown on the way.
template <typename call>
tesmor_status guarded(tesmor_error* error, call body) noexcept {
  // What the body holds in local objects, such as the input and the kept buffers, is released by
  // the unwinding before the handler runs.
  try {
    return body();
  } catch (...) {
    return out_of_memory(error);
  }
}

// Overwrites samples without freeing them: an image that still holds some has to go through
// tesmor_image_free before it is used for another read.
void clear(tesmor_image& image) {
  image.make[0] = '\0';
  image.model[0] = '\0';
  image.width = 0;
  image.height = 0;
  image.samples = nullptr;
  image.short_file = 0;
}

// Identifies the input, and with samples reads its raster too.
tesmor_status read(raw_input& input, tesmor_image& image, tesmor_error* error, bool samples) {
  decoder_state st;
  const file_outcome identified = identify_input(st, input);
  // Make and model go to the image even when the camera is refused: its message names them.
  static_assert(sizeof image.make == sizeof st.make && sizeof image.model == sizeof st.model);
  std::memcpy(image.make, st.make, sizeof st.make);
  std::memcpy(image.model, st.model, sizeof st.model);
  // On this way out width and height are still the zeros that clear() set.
  if (!identified.ok()) return failed(error, identified, st, "");
  image.width = st.width;
  image.height = st.height;
  if (!samples) return succeeded(error);

  // Two bytes for each sample: a raster of 12 samples takes 24 bytes, plus the length field.
  st.raster = static_cast<std::uint16_t*>(allocate_handed_out(2 * st.sample_count()));
  kept_buffer block;
  const file_outcome loaded = load_raster(st, nullptr, nullptr, block, nullptr);
  // A failed load may still give an image. Only without one is the raster freed here, and
  // image.samples then stays null.
  if (!loaded.ok() && !loaded.image_given) {
    free_handed_out(st.raster);
    return failed(error, loaded, st, "");
  }
  image.samples = st.raster;
  image.short_file = loaded.image_given ? 1 : 0;
  // A status other than TESMOR_OK can thus come with samples, marked by short_file; the caller has
  // to free them all the same.
  return loaded.ok() ? succeeded(error) : failed(error, loaded, st, "");
}

// The image is cleared before path is looked at, so that after a bad path it holds null samples
// and can be given to tesmor_image_free.
tesmor_status read_file(const char* path, tesmor_image* image, tesmor_error* error, bool samples) {
  if (image == nullptr) return bad_argument(error, "image");
  clear(*image);
  if (path == nullptr) return bad_argument(error, "path");
  return guarded(error, [&] {
    raw_input input(path);
    return read(input, *image, error, samples);
  });
}

tesmor_status read_memory(const void* data, std::size_t size, tesmor_image* image,
                          tesmor_error* error, bool samples) {
  if (image == nullptr) return bad_argument(error, "image");
  clear(*image);
  // Null with size 0 is let through as an empty input, which identification then judges.
  if (data == nullptr && size != 0) return bad_argument(error, "data");
  return guarded(error, [&] {
    raw_input input(data, size);
    return read(input, *image, error, samples);
  });
}

// Checks an image and format given to be encoded, and gives the record that the writers take.
tesmor_status prepare(const tesmor_image* image, tesmor_format format, float brightness,
                      decoder_state& st, tesmor_error* error) {
  if (image == nullptr) return bad_argument(error, "image");
  // The comparison is made on int, so that a negative number from a C caller is caught too.
  if (static_cast<int>(format) < 0 || static_cast<int>(format) >= format_count) {
    return bad_argument(error, "format");
  }
  if (image->width < 0 || image->height < 0) return bad_argument(error, "image size");
  // Null samples are accepted when either side is 0, as there is nothing to read from them.
  if (image->samples == nullptr && image->width != 0 && image->height != 0) {
    return bad_argument(error, "samples");
  }
  // The texts as the record holds them: cut to their fields, NUL-terminated.
  std::memcpy(st.make, image->make, sizeof st.make - 1);
  std::memcpy(st.model, image->model, sizeof st.model - 1);
  st.width = image->width;
  st.height = image->height;
  // The pointer is borrowed: the samples still belong to the caller's image and must last until
  // the writer is done.
  st.raster = image->samples;
  st.brightness = brightness;
  const writer_option& option = writer_options[format];
  if (!fits(option, st.width, st.height)) {
    file_outcome outcome;
    outcome.error = file_error::too_large;
    return failed(error, outcome, st, option.format);
  }
  return TESMOR_OK;
}

}  // namespace

}  // namespace tesmor

using namespace tesmor;

extern "C" {

const char* tesmor_version(void) { return TESMOR_VERSION; }

const char* tesmor_format_extension(tesmor_format format) {
  if (static_cast<int>(format) < 0 || static_cast<int>(format) >= format_count) return nullptr;
  return writer_options[format].extension;
}

tesmor_status tesmor_identify_file(const char* path, tesmor_image* image, tesmor_error* error) {
  return read_file(path, image, error, false);
}

tesmor_status tesmor_identify_memory(const void* data, size_t size, tesmor_image* image,
                                     tesmor_error* error) {
  return read_memory(data, size, image, error, false);
}

tesmor_status tesmor_read_file(const char* path, tesmor_image* image, tesmor_error* error) {
  return read_file(path, image, error, true);
}

tesmor_status tesmor_read_memory(const void* data, size_t size, tesmor_image* image,
                                 tesmor_error* error) {
  return read_memory(data, size, image, error, true);
}

// Setting the pointer to null makes a second call on the same image harmless. The other fields
// keep their values.
void tesmor_image_free(tesmor_image* image) {
  if (image == nullptr) return;
  free_handed_out(image->samples);
  image->samples = nullptr;
}

tesmor_status tesmor_encode(const tesmor_image* image, tesmor_format format, float brightness,
                            unsigned char** data, size_t* size, tesmor_error* error) {
  // Both results are reset before any check, so that every failure leaves null and 0 in those that
  // were given.
  if (data != nullptr) *data = nullptr;
  if (size != nullptr) *size = 0;
  if (data == nullptr) return bad_argument(error, "data");
  if (size == nullptr) return bad_argument(error, "size");
  return guarded(error, [&] {
    decoder_state st;
    if (const tesmor_status status = prepare(image, format, brightness, st, error);
        status != TESMOR_OK) {
      return status;
    }
    // prepare() has checked format by now, so the index is in range.
    const writer_option& option = writer_options[format];
    const std::uint64_t bytes = file_bytes(option, st.width, st.height);
    // Matters where size_t is narrower than 64 bits: the casts below would cut the length.
    if (bytes > SIZE_MAX) return out_of_memory(error);
    auto* out = static_cast<unsigned char*>(allocate_handed_out(static_cast<std::size_t>(bytes)));
    if (out == nullptr) return out_of_memory(error);
    const file_outcome outcome =
        encode_image(st, option.writer, out, static_cast<std::size_t>(bytes));
    if (!outcome.ok()) {
      free_handed_out(out);
      return failed(error, outcome, st, option.format);
    }
    *data = out;
    *size = static_cast<std::size_t>(bytes);
    return succeeded(error);
  });
}

void tesmor_buffer_free(unsigned char* data) { free_handed_out(data); }

tesmor_status tesmor_write_file(const tesmor_image* image, tesmor_format format, float brightness,
                                const char* path, tesmor_error* error) {
  if (path == nullptr) return bad_argument(error, "path");
  return guarded(error, [&] {
    decoder_state st;
    if (const tesmor_status status = prepare(image, format, brightness, st, error);
        status != TESMOR_OK) {
      return status;
    }
    const writer_option& option = writer_options[format];
    // The record only points to these two buffers, so they are declared here to outlive the write.
    kept_buffer writer_memory;
    kept_buffer block_memory;
    st.writer_memory = &writer_memory;
    st.block_memory = &block_memory;
    // No signal handler of the library's removes a temporary file: none is noted for one.
    const file_outcome outcome = write_to_file(st, option.writer, path, nullptr, nullptr, false);
    if (!outcome.ok()) return failed(error, outcome, st, option.format, path);
    return succeeded(error);
  });
}

}  // extern "C"
