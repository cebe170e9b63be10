/* The library's tests, in C as its users write: what it reads and encodes, over every camera
 * and byte order, held against the program's own outputs for the same files; the errors it
 * gives; threads at once; memory that runs out.
 *   tesmor_api_tests CASES GROUP   GROUP: cameras, errors, threads or memory
 * CASES is a folder of make_api_cases with the program's outputs (api_outputs.cmake). */
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tesmor/tesmor.h>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <pthread.h>

static const char* cases_dir;
static int failures;
/* The file that the writes go to, which names the process: the tests of the archive and of the
 * shared library run at once. */
static char written_name[64];

static void fail(const char* where, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fprintf(stderr, "FAILED %s: ", where);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  ++failures;
}

/* The path of a file of the cases folder, in one of a few rotating buffers. */
static const char* path_of(const char* name) {
  static char paths[8][1024];
  static int next;
  char* path = paths[next++ % 8];
  snprintf(path, sizeof paths[0], "%s/%s", cases_dir, name);
  return path;
}

typedef struct bytes {
  unsigned char* data;
  size_t size;
} bytes;

static bytes read_all(const char* path) {
  bytes b = {NULL, 0};
  FILE* f = fopen(path, "rb");
  if (f == NULL) return b;
  size_t room = 1 << 20;
  b.data = malloc(room);
  if (b.data == NULL) {
    fclose(f);
    return b;
  }
  for (;;) {
    if (b.size == room) {
      room *= 2;
      unsigned char* more = realloc(b.data, room);
      if (more == NULL) break;
      b.data = more;
    }
    const size_t got = fread(b.data + b.size, 1, room - b.size, f);
    if (got == 0) break;
    b.size += got;
  }
  fclose(f);
  return b;
}

/* The formats as the program's outputs are filed: their folder names and extensions. */
typedef struct format_row {
  tesmor_format format;
  const char* folder;
  const char* extension;
} format_row;
static const format_row formats[] = {
    {TESMOR_PGM8, "pgm8", ".pgm"},     {TESMOR_PSD, "psd", ".psd"},
    {TESMOR_PGM16, "pgm16", ".pgm"},   {TESMOR_TIFF8, "tiff8", ".tif"},
    {TESMOR_TIFF16, "tiff16", ".tif"},
};
#define FORMAT_COUNT (sizeof formats / sizeof formats[0])

/* The program's output for an input of the cases folder in a format at a brightness. */
static bytes program_output(const char* input, const format_row* row, const char* brightness) {
  char name[512];
  const size_t stem = strlen(input) - strlen(".raf");
  snprintf(name, sizeof name, "outputs/%s-%s/%.*s%s", row->folder, brightness, (int)stem, input,
           row->extension);
  return read_all(path_of(name));
}

/* The samples of a 16-bit PGM's bytes, most significant byte first, behind its header. */
static int pgm16_matches(const bytes* pgm, const tesmor_image* image) {
  const size_t count = (size_t)image->width * (size_t)image->height;
  if (pgm->size < 2 * count) return 0;
  const unsigned char* at = pgm->data + pgm->size - 2 * count;
  for (size_t i = 0; i < count; ++i) {
    if (image->samples[i] != (uint16_t)(at[2 * i] << 8 | at[2 * i + 1])) return 0;
  }
  return 1;
}

static int same_bytes(const unsigned char* data, size_t size, const bytes* expected) {
  return expected->data != NULL && size == expected->size &&
         memcmp(data, expected->data, size) == 0;
}

/* Encodes the image in every format at the brightness, into memory and to a file, and holds
 * both against the program's outputs for the input. */
static void check_encodings(const char* input, const tesmor_image* image, float brightness,
                            const char* brightness_text) {
  for (size_t f = 0; f < FORMAT_COUNT; ++f) {
    char where[256];
    snprintf(where, sizeof where, "%s %s -b %s", input, formats[f].folder, brightness_text);
    bytes expected = program_output(input, &formats[f], brightness_text);
    if (expected.data == NULL) fail(where, "no output of the program");
    unsigned char* data = NULL;
    size_t size = 0;
    tesmor_error error;
    const tesmor_status status =
        tesmor_encode(image, formats[f].format, brightness, &data, &size, &error);
    if (status != TESMOR_OK) {
      fail(where, "encode gave %d: %s", (int)status, error.message);
    } else if (!same_bytes(data, size, &expected)) {
      fail(where, "encode gave %lu bytes unlike the program's %lu", (unsigned long)size,
           (unsigned long)expected.size);
    }
    tesmor_buffer_free(data);

    const char* written = path_of(written_name);
    if (tesmor_write_file(image, formats[f].format, brightness, written, &error) != TESMOR_OK) {
      fail(where, "write gave %s", error.message);
    } else {
      bytes file = read_all(written);
      if (!same_bytes(file.data, file.size, &expected)) fail(where, "the written file differs");
      free(file.data);
    }
    remove(written);
    free(expected.data);
  }
}

static void check_identity(const char* where, const tesmor_image* image, const char* make,
                           const char* model, int width, int height) {
  if (strcmp(image->make, make) != 0 || strcmp(image->model, model) != 0 || image->width != width ||
      image->height != height) {
    fail(where, "gave \"%s\" \"%s\" %dx%d, not \"%s\" \"%s\" %dx%d", image->make, image->model,
         image->width, image->height, make, model, width, height);
  }
}

/* Every camera file of cases.txt: identified and read from its path and from memory, its
 * samples those of the program's 16-bit PGM, its encodings the program's files. */
static void test_cameras(void) {
  FILE* list = fopen(path_of("cases.txt"), "r");
  if (list == NULL) {
    fail("cases.txt", "missing");
    return;
  }
  char line[512];
  int files = 0;
  while (fgets(line, sizeof line, list) != NULL) {
    line[strcspn(line, "\n")] = '\0';
    const char* name = strtok(line, "\t");
    const char* make = strtok(NULL, "\t");
    const char* model = strtok(NULL, "\t");
    const int width = atoi(strtok(NULL, "\t"));
    const int height = atoi(strtok(NULL, "\t"));
    ++files;
    const bytes file = read_all(path_of(name));

    tesmor_image image;
    tesmor_error error;
    if (tesmor_identify_file(path_of(name), &image, &error) != TESMOR_OK) {
      fail(name, "identify_file: %s", error.message);
    }
    check_identity(name, &image, make, model, width, height);
    if (image.samples != NULL) fail(name, "identify_file gave samples");
    if (tesmor_identify_memory(file.data, file.size, &image, &error) != TESMOR_OK) {
      fail(name, "identify_memory: %s", error.message);
    }
    check_identity(name, &image, make, model, width, height);

    tesmor_image from_memory;
    if (tesmor_read_memory(file.data, file.size, &from_memory, &error) != TESMOR_OK) {
      fail(name, "read_memory: %s", error.message);
    }
    if (tesmor_read_file(path_of(name), &image, &error) != TESMOR_OK) {
      fail(name, "read_file: %s", error.message);
    }
    check_identity(name, &image, make, model, width, height);
    if (image.short_file) fail(name, "short_file set");
    const format_row* pgm16 = &formats[2];
    bytes expected = program_output(name, pgm16, "1");
    if (image.samples == NULL || !pgm16_matches(&expected, &image)) {
      fail(name, "the samples are not the 16-bit PGM's");
    }
    if (from_memory.samples == NULL || image.samples == NULL ||
        memcmp(from_memory.samples, image.samples, 2 * (size_t)width * (size_t)height) != 0) {
      fail(name, "read_memory's samples differ from read_file's");
    }
    check_encodings(name, &image, 1.0f, "1");
    free(expected.data);
    tesmor_image_free(&image);
    tesmor_image_free(&from_memory);
    free(file.data);
  }
  fclose(list);
  if (files < 16) fail("cases.txt", "%d camera files", files);

  /* The brightness sweep, and a file that ends in its samples: its image with the zeros the
   * program writes, and the error. */
  const char* sweep[] = {"small.raf", "short.raf"};
  for (int i = 0; i < 2; ++i) {
    tesmor_image image;
    tesmor_error error;
    const tesmor_status status = tesmor_read_file(path_of(sweep[i]), &image, &error);
    const int is_short = i == 1;
    if (status != (is_short ? TESMOR_SHORT_FILE : TESMOR_OK) || image.short_file != is_short ||
        image.samples == NULL) {
      fail(sweep[i], "read gave %d, short_file %d", (int)status, image.short_file);
    }
    if (is_short && strcmp(error.message, "unexpected end of file.") != 0) {
      fail(sweep[i], "message \"%s\"", error.message);
    }
    if (image.samples == NULL) continue;
    check_encodings(sweep[i], &image, 1.0f, "1");
    check_encodings(sweep[i], &image, 0.25f, "0.25");
    check_encodings(sweep[i], &image, 2.5f, "2.5");
    tesmor_image_free(&image);
  }
}

/* One call that must fail: its status, message and error number. */
typedef struct error_case {
  const char* name;
  tesmor_status (*call)(tesmor_error* error);
  tesmor_status status;
  const char* message;
  int system_error;
} error_case;

static tesmor_image read_image;

static tesmor_status read_missing(tesmor_error* e) {
  return tesmor_read_file(path_of("missing.raf"), &read_image, e);
}
static tesmor_status read_folder(tesmor_error* e) {
  return tesmor_read_file(path_of("folder.raf"), &read_image, e);
}
static tesmor_status read_junk(tesmor_error* e) {
  return tesmor_read_file(path_of("junk.raf"), &read_image, e);
}
static tesmor_status identify_unsupported(tesmor_error* e) {
  return tesmor_identify_file(path_of("s9000.raf"), &read_image, e);
}
static tesmor_status identify_no_rows(tesmor_error* e) {
  return tesmor_identify_file(path_of("no-rows.raf"), &read_image, e);
}
static tesmor_status read_empty_memory(tesmor_error* e) {
  return tesmor_read_memory(NULL, 0, &read_image, e);
}

static uint16_t one_sample[1];
/* An image of the sides; its samples are never reached, since its size is refused first. */
static tesmor_image image_of(int32_t width, int32_t height) {
  tesmor_image image;
  memset(&image, 0, sizeof image);
  strcpy(image.make, "FUJIFILM");
  image.width = width;
  image.height = height;
  image.samples = one_sample;
  return image;
}
static tesmor_status encode_wide_psd(tesmor_error* e) {
  const tesmor_image image = image_of(30001, 1);
  unsigned char* data;
  size_t size;
  return tesmor_encode(&image, TESMOR_PSD, 1.0f, &data, &size, e);
}
static tesmor_status encode_huge_tiff(tesmor_error* e) {
  const tesmor_image image = image_of(65536, 32768);
  unsigned char* data;
  size_t size;
  return tesmor_encode(&image, TESMOR_TIFF16, 1.0f, &data, &size, e);
}
static tesmor_status write_wide_psd(tesmor_error* e) {
  const tesmor_image image = image_of(1, 30001);
  return tesmor_write_file(&image, TESMOR_PSD, 1.0f, path_of("wide.psd"), e);
}
static tesmor_status write_into_missing_folder(tesmor_error* e) {
  const tesmor_image image = image_of(1, 1);
  return tesmor_write_file(&image, TESMOR_PGM8, 1.0f, path_of("missing/a.pgm"), e);
}
static tesmor_status read_null_path(tesmor_error* e) {
  return tesmor_read_file(NULL, &read_image, e);
}
static tesmor_status read_null_image(tesmor_error* e) {
  return tesmor_read_file(path_of("small.raf"), NULL, e);
}
static tesmor_status identify_null_data(tesmor_error* e) {
  return tesmor_identify_memory(NULL, 10, &read_image, e);
}
static tesmor_status encode_null_image(tesmor_error* e) {
  unsigned char* data;
  size_t size;
  return tesmor_encode(NULL, TESMOR_PGM8, 1.0f, &data, &size, e);
}
static tesmor_status encode_null_samples(tesmor_error* e) {
  tesmor_image image = image_of(2, 2);
  image.samples = NULL;
  unsigned char* data;
  size_t size;
  return tesmor_encode(&image, TESMOR_PGM8, 1.0f, &data, &size, e);
}
static tesmor_status encode_null_data(tesmor_error* e) {
  const tesmor_image image = image_of(1, 1);
  size_t size;
  return tesmor_encode(&image, TESMOR_PGM8, 1.0f, NULL, &size, e);
}
static tesmor_status encode_unknown_format(tesmor_error* e) {
  const tesmor_image image = image_of(1, 1);
  unsigned char* data;
  size_t size;
  return tesmor_encode(&image, (tesmor_format)5, 1.0f, &data, &size, e);
}
static tesmor_status write_null_path(tesmor_error* e) {
  const tesmor_image image = image_of(1, 1);
  return tesmor_write_file(&image, TESMOR_PGM8, 1.0f, NULL, e);
}

static void test_errors(void) {
  static const error_case cases[] = {
      {"missing file", read_missing, TESMOR_SYSTEM_ERROR, "No such file or directory", ENOENT},
      {"folder", read_folder, TESMOR_SYSTEM_ERROR, "Is a directory", EISDIR},
      {"junk", read_junk, TESMOR_UNSUPPORTED_FORMAT, "unsupported file format.", 0},
      {"empty memory", read_empty_memory, TESMOR_UNSUPPORTED_FORMAT, "unsupported file format.", 0},
      {"unsupported camera", identify_unsupported, TESMOR_UNSUPPORTED_CAMERA,
       "FUJIFILM FinePix S9000 is not supported.", 0},
      {"no whole row", identify_no_rows, TESMOR_SHORT_FILE, "unexpected end of file.", 0},
      {"PSD too wide", encode_wide_psd, TESMOR_TOO_LARGE, "image too large for a PSD document.", 0},
      {"TIFF past 4 GiB", encode_huge_tiff, TESMOR_TOO_LARGE, "image too large for a TIFF file.",
       0},
      {"PSD too high, to a file", write_wide_psd, TESMOR_TOO_LARGE,
       "image too large for a PSD document.", 0},
      {"into a missing folder", write_into_missing_folder, TESMOR_SYSTEM_ERROR,
       "No such file or directory", ENOENT},
      {"null path", read_null_path, TESMOR_BAD_ARGUMENT, "bad argument: path.", 0},
      {"null image", read_null_image, TESMOR_BAD_ARGUMENT, "bad argument: image.", 0},
      {"null data", identify_null_data, TESMOR_BAD_ARGUMENT, "bad argument: data.", 0},
      {"null image to encode", encode_null_image, TESMOR_BAD_ARGUMENT, "bad argument: image.", 0},
      {"null samples", encode_null_samples, TESMOR_BAD_ARGUMENT, "bad argument: samples.", 0},
      {"null output", encode_null_data, TESMOR_BAD_ARGUMENT, "bad argument: data.", 0},
      {"unknown format", encode_unknown_format, TESMOR_BAD_ARGUMENT, "bad argument: format.", 0},
      {"null output path", write_null_path, TESMOR_BAD_ARGUMENT, "bad argument: path.", 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const error_case* c = &cases[i];
    tesmor_error error;
    memset(&error, 0x55, sizeof error);
    const tesmor_status status = c->call(&error);
    if (status != c->status || error.status != c->status ||
        strcmp(error.message, c->message) != 0 || error.system_error != c->system_error) {
      fail(c->name, "gave %d (%d) \"%s\" errno %d, not %d \"%s\" errno %d", (int)status,
           (int)error.status, error.message, error.system_error, (int)c->status, c->message,
           c->system_error);
    }
    if (read_image.samples != NULL) fail(c->name, "an image was given");
    /* Without a record the status is the same. */
    if (c->call(NULL) != c->status) fail(c->name, "without an error record");
  }
  /* Nothing was left where a write failed. */
  FILE* left = fopen(path_of("wide.psd"), "rb");
  if (left != NULL) {
    fail("PSD too high, to a file", "a file was left");
    fclose(left);
  }
  if (strcmp(tesmor_version(), TESMOR_VERSION_STRING) != 0) fail("version", "%s", tesmor_version());
  if (tesmor_format_extension(TESMOR_TIFF8) == NULL ||
      strcmp(tesmor_format_extension(TESMOR_TIFF8), ".tif") != 0 ||
      tesmor_format_extension((tesmor_format)-1) != NULL) {
    fail("extensions", "wrong");
  }
  tesmor_image_free(NULL);
  tesmor_buffer_free(NULL);
}

/* A digest of bytes (FNV-1a, 64 bits): the results of a thread, compared with one thread's. */
static uint64_t digest(const void* data, size_t size) {
  const unsigned char* p = data;
  uint64_t h = 14695981039346656037u;
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211u;
  return h;
}

typedef struct thread_job {
  char path[1024];
  uint64_t digests[1 + FORMAT_COUNT]; /* the samples, then each format's encoding */
  int status;
} thread_job;

static void* convert_job(void* argument) {
  thread_job* job = argument;
  tesmor_image image;
  job->status = (int)tesmor_read_file(job->path, &image, NULL);
  if (job->status != TESMOR_OK) return NULL;
  job->digests[0] = digest(image.samples, 2 * (size_t)image.width * (size_t)image.height);
  for (size_t f = 0; f < FORMAT_COUNT; ++f) {
    unsigned char* data;
    size_t size;
    const float brightness = f % 2 == 0 ? 1.0f : 1.7f;
    job->status = (int)tesmor_encode(&image, formats[f].format, brightness, &data, &size, NULL);
    if (job->status != TESMOR_OK) break;
    job->digests[1 + f] = digest(data, size);
    tesmor_buffer_free(data);
  }
  tesmor_image_free(&image);
  return NULL;
}

/* Eight threads, each on a stack of 64 KiB, over eight different files at once. */
static void test_threads(void) {
  enum { threads = 8 };
  static const char* names[threads] = {
      "FinePixS2Pro-ii.raf",  "FinePix_S3Pro-mm.raf",  "FinePix_S5000-ii.raf",
      "FinePix_S7000-mm.raf", "FinePix_E550-ii.raf",   "FinePix_F810-mm.raf",
      "FinePix_F700-ii.raf",  "FinePix_S20Pro-mm.raf",
  };
  static thread_job alone[threads], together[threads];
  for (int i = 0; i < threads; ++i) {
    strcpy(alone[i].path, path_of(names[i]));
    strcpy(together[i].path, path_of(names[i]));
    convert_job(&alone[i]);
    if (alone[i].status != TESMOR_OK) fail(names[i], "one thread gave %d", alone[i].status);
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  /* 64 KiB, or the least a thread may have where that is more (128 KiB on aarch64 Linux). */
  size_t stack = (size_t)64 * 1024;
#ifdef _SC_THREAD_STACK_MIN
  const long least = sysconf(_SC_THREAD_STACK_MIN);
  if (least > 0 && (size_t)least > stack) stack = (size_t)least;
#endif
  if (pthread_attr_setstacksize(&attributes, stack) != 0) fail("threads", "no stack of that size");
  pthread_t ids[threads];
  for (int i = 0; i < threads; ++i) {
    if (pthread_create(&ids[i], &attributes, convert_job, &together[i]) != 0) {
      fail("threads", "no thread");
      return;
    }
  }
  for (int i = 0; i < threads; ++i) pthread_join(ids[i], NULL);
  pthread_attr_destroy(&attributes);
  for (int i = 0; i < threads; ++i) {
    if (together[i].status != alone[i].status ||
        memcmp(together[i].digests, alone[i].digests, sizeof alone[i].digests) != 0) {
      fail(names[i], "the threads' results differ from one thread's");
    }
  }
}

#ifndef _WIN32
/* Memory that runs out, under a limit of the address space a little above what the process
 * has now: the raster and the encoded file cannot be had, and that is a status, not a crash. */
static void test_memory(void) {
  tesmor_image image;
  tesmor_error error;
  if (tesmor_read_file(path_of("FinePix_F700-ii.raf"), &image, &error) != TESMOR_OK) {
    fail("memory", "the read before the limit: %s", error.message);
    return;
  }
  fflush(NULL);
  const pid_t child = fork();
  if (child == 0) {
    /* The process's mappings now, from /proc; the limit leaves 4 MiB above them, less than
     * the raster of 6 MiB and the encodings. */
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm == NULL || fscanf(statm, "%lu", &pages) != 1) _exit(3);
    fclose(statm);
    const rlim_t limit = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)4 << 20);
    const struct rlimit r = {limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
    tesmor_image again;
    if (tesmor_read_file(path_of("FinePix_F700-mm.raf"), &again, &error) != TESMOR_OUT_OF_MEMORY ||
        strcmp(error.message, "Out of memory in main()") != 0 || again.samples != NULL) {
      _exit(4);
    }
    unsigned char* data = NULL;
    size_t size = 0;
    if (tesmor_encode(&image, TESMOR_PSD, 1.0f, &data, &size, &error) != TESMOR_OUT_OF_MEMORY ||
        data != NULL || size != 0) {
      _exit(5);
    }
    /* A file is written through blocks, which need far less than the limit leaves. */
    if (tesmor_write_file(&image, TESMOR_PGM16, 1.0f, path_of("limited.pgm"), &error) !=
        TESMOR_OK) {
      _exit(6);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("memory", "the child under the limit ended with %d", status);
  }
  remove(path_of("limited.pgm"));
  tesmor_image_free(&image);
}
#endif

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s CASES cameras|errors|threads|memory\n", argv[0]);
    return 2;
  }
  cases_dir = argv[1];
  snprintf(written_name, sizeof written_name, "written-%ld.out", (long)getpid());
  const char* group = argv[2];
  if (strcmp(group, "cameras") == 0) {
    test_cameras();
  } else if (strcmp(group, "errors") == 0) {
    test_errors();
  } else if (strcmp(group, "threads") == 0) {
    test_threads();
#ifndef _WIN32
  } else if (strcmp(group, "memory") == 0) {
    test_memory();
#endif
  } else {
    fprintf(stderr, "no group %s\n", group);
    return 2;
  }
  if (failures != 0) fprintf(stderr, "%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
