/* libtesmor: the green channel of FUJIFILM Super CCD raw files (RAF), read and encoded exactly
 * as the tesmor program does it.
 *
 * The library keeps no state of its own: any number of threads may identify, read, encode and
 * write at once, each with its own images and error records. Nothing is printed; every failure
 * is a status, and the record of the error holds the program's message for it. Every buffer the
 * library hands out is freed by one call of the library: tesmor_image_free for an image's
 * samples, tesmor_buffer_free for an encoded file. */
#ifndef TESMOR_TESMOR_H
#define TESMOR_TESMOR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header, the one that tesmor --version prints. */
#define TESMOR_VERSION_MAJOR 1
#define TESMOR_VERSION_MINOR 0
#define TESMOR_VERSION_PATCH 0
#define TESMOR_VERSION_STRING "1.0.0"
/* major * 10000 + minor * 100 + patch, for comparisons in the preprocessor. */
#define TESMOR_VERSION_NUMBER \
  (TESMOR_VERSION_MAJOR * 10000 + TESMOR_VERSION_MINOR * 100 + TESMOR_VERSION_PATCH)

#if defined(_WIN32) && defined(TESMOR_SHARED)
#ifdef TESMOR_BUILDING
#define TESMOR_API __declspec(dllexport)
#else
#define TESMOR_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && !defined(_WIN32)
#define TESMOR_API __attribute__((visibility("default")))
#else
#define TESMOR_API
#endif

/* The version of the library that is running, "1.0.0": the same as TESMOR_VERSION_STRING
 * when the program runs with the library it was built against. */
TESMOR_API const char *tesmor_version(void);

/* The outcome of a call. */
typedef enum tesmor_status {
  TESMOR_OK = 0,
  /* Not a raw file that names a camera: "unsupported file format." */
  TESMOR_UNSUPPORTED_FORMAT = 1,
  /* A camera that the library does not read: "MAKE MODEL is not supported." */
  TESMOR_UNSUPPORTED_CAMERA = 2,
  /* The file ends before all of its samples: "unexpected end of file." A read still gives
   * the image, with zeros for the missing samples. */
  TESMOR_SHORT_FILE = 3,
  /* The image does not fit the format: "image too large for a PSD document." */
  TESMOR_TOO_LARGE = 4,
  /* Memory could not be had: "Out of memory in main()". */
  TESMOR_OUT_OF_MEMORY = 5,
  /* The system refused: the reason in the program's words ("No such file or directory"),
   * and the error number in the record. */
  TESMOR_SYSTEM_ERROR = 6,
  /* A null pointer, an unknown format, an image without samples. */
  TESMOR_BAD_ARGUMENT = 7
} tesmor_status;

/* What went wrong, filled by every call that is given one (each argument named error may be
 * null). */
typedef struct tesmor_error {
  tesmor_status status;
  /* The errno of a TESMOR_SYSTEM_ERROR, else 0. */
  int system_error;
  /* The program's message for the file without the file's name and ": " in front of it and
   * without the line end, as the program shows it (each control character as '?'); empty
   * for TESMOR_OK. */
  char message[256];
} tesmor_error;

/* The formats of the program's options. */
typedef enum tesmor_format {
  TESMOR_PGM8 = 0,  /* -2: 8-bit PGM, automatic white level and the BT.709 curve (default) */
  TESMOR_PSD = 1,   /* -3: 16-bit greyscale Photoshop document */
  TESMOR_PGM16 = 2, /* -4: 16-bit PGM */
  TESMOR_TIFF8 = 3, /* -T: 8-bit TIFF, the samples of the 8-bit PGM */
  TESMOR_TIFF16 = 4 /* -4 -T: 16-bit TIFF, the samples of the 16-bit PGM */
} tesmor_format;

/* The extension that the program gives an output of the format (".pgm", ".psd", ".tif"); null
 * for an unknown format. */
TESMOR_API const char *tesmor_format_extension(tesmor_format format);

/* An image: the camera's make and model as the program reports them (NUL-terminated, at most
 * 63 bytes each), its sides and its samples. */
typedef struct tesmor_image {
  char make[64];
  char model[64];
  int32_t width;
  int32_t height;
  /* width * height samples, row after row: the values of the 16-bit PGM at brightness 1.
   * Null after an identification. A read allocates them; tesmor_image_free frees them. */
  uint16_t *samples;
  /* Nonzero when the file ended, or could not be read, before all of its samples. */
  int short_file;
} tesmor_image;

/* Identifies a file: make, model, width and height; no samples. The path is the system's
 * name of the file, UTF-8 on Windows. */
TESMOR_API tesmor_status tesmor_identify_file(const char *path, tesmor_image *image,
                                              tesmor_error *error);
/* The same for a file's bytes in memory. */
TESMOR_API tesmor_status tesmor_identify_memory(const void *data, size_t size,
                                                tesmor_image *image, tesmor_error *error);

/* Reads a file: identification and every sample. A file that ends early still gives its image,
 * with short_file set: the status is then TESMOR_SHORT_FILE, or TESMOR_SYSTEM_ERROR for a read
 * that failed. Whatever the status, the image holds samples exactly when samples is not null,
 * and tesmor_image_free may always be called on it. */
TESMOR_API tesmor_status tesmor_read_file(const char *path, tesmor_image *image,
                                          tesmor_error *error);
/* The same for a file's bytes in memory. */
TESMOR_API tesmor_status tesmor_read_memory(const void *data, size_t size, tesmor_image *image,
                                            tesmor_error *error);

/* Frees the image's samples and sets samples to null; a null image or samples do nothing. */
TESMOR_API void tesmor_image_free(tesmor_image *image);

/* Encodes the image in the format with the brightness (1.0f as the program's default): the bytes
 * that the program writes for the file. On success *data holds *size bytes, freed by
 * tesmor_buffer_free; otherwise *data is null and *size 0. */
TESMOR_API tesmor_status tesmor_encode(const tesmor_image *image, tesmor_format format,
                                       float brightness, unsigned char **data, size_t *size,
                                       tesmor_error *error);
/* Frees a buffer of tesmor_encode; null does nothing. */
TESMOR_API void tesmor_buffer_free(unsigned char *data);

/* Writes the encoded image to the path, whole or not at all, as the program writes its outputs:
 * into a new temporary file in the path's folder, which then replaces the path, keeping the
 * mode (and where the system allows, the owner) of a file that had the name; on every failure
 * that file stays as it was. */
TESMOR_API tesmor_status tesmor_write_file(const tesmor_image *image, tesmor_format format,
                                           float brightness, const char *path,
                                           tesmor_error *error);

#ifdef __cplusplus
}
#endif

#endif /* TESMOR_TESMOR_H */
