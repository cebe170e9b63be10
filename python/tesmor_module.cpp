// The binding of the library for Python: thin calls that release the interpreter's lock while
// the library reads or encodes, and hand back plain values. The classes, the errors and the
// choice among sources are Python's own, in tesmor/__init__.py.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <tesmor/tesmor.h>

#include <cstdint>
#include <memory>
#include <string>

namespace py = pybind11;

namespace {

// What every call gives back first: the status, the system's error number and the library's
// message, for tesmor/__init__.py to raise as the matching exception.
py::tuple outcome(tesmor_status status, const tesmor_error& error) {
  return py::make_tuple(static_cast<int>(status), error.system_error, std::string(error.message));
}

py::bytes text_bytes(const char* text) { return py::bytes(text); }

// The samples of an image as an array that owns them: the library's buffer, not a copy,
// freed by the library when the last reference goes.
py::array_t<std::uint16_t> owning_array(tesmor_image& image) {
  std::uint16_t* samples = image.samples;
  py::capsule owner(samples, [](void* held_samples) {
    tesmor_image held{};
    held.samples = static_cast<std::uint16_t*>(held_samples);
    tesmor_image_free(&held);
  });
  image.samples = nullptr;  // the capsule frees them from now on
  const auto height = static_cast<py::ssize_t>(image.height);
  const auto width = static_cast<py::ssize_t>(image.width);
  return py::array_t<std::uint16_t>({height, width}, samples, owner);
}

// (outcome, (make, model, width, height, short_file, green or None))
py::tuple image_result(tesmor_status status, tesmor_image& image, const tesmor_error& error) {
  py::object green = py::none();
  if (image.samples != nullptr) green = owning_array(image);
  return py::make_tuple(outcome(status, error),
                        py::make_tuple(text_bytes(image.make), text_bytes(image.model), image.width,
                                       image.height, image.short_file != 0, green));
}

// A bytes-like object's bytes in place, for as long as the view is held; the caller keeps
// the object, so no one can resize it meanwhile (a bytearray with an export refuses to).
struct bytes_view {
  explicit bytes_view(const py::buffer& source) : info(source.request()) {
    if (info.itemsize * info.size < 0) throw py::value_error("a buffer of negative size");
  }
  const void* data() const { return info.ptr; }
  std::size_t size() const { return static_cast<std::size_t>(info.itemsize * info.size); }
  py::buffer_info info;
};

template <typename Call>
py::tuple read_with(Call call) {
  tesmor_image image{};
  tesmor_error error{};
  tesmor_status status;
  {
    py::gil_scoped_release unlocked;
    status = call(&image, &error);
  }
  py::tuple result = image_result(status, image, error);
  tesmor_image_free(&image);  // only when the array could not take them
  return result;
}

// An image of the caller's samples (a C-contiguous 2-D uint16 array, checked by the caller)
// with its make and model, for the encoders.
struct borrowed_image {
  borrowed_image(const py::array_t<std::uint16_t, py::array::c_style>& green,
                 const std::string& make, const std::string& model) {
    image.width = static_cast<std::int32_t>(green.shape(1));
    image.height = static_cast<std::int32_t>(green.shape(0));
    image.samples = const_cast<std::uint16_t*>(green.data());
    make.copy(image.make, sizeof image.make - 1);
    model.copy(image.model, sizeof image.model - 1);
  }
  tesmor_image image{};
};

py::tuple encode(const py::array_t<std::uint16_t, py::array::c_style>& green,
                 const std::string& make, const std::string& model, int format, float brightness) {
  const borrowed_image source(green, make, model);
  unsigned char* data = nullptr;
  std::size_t size = 0;
  tesmor_error error{};
  tesmor_status status;
  {
    py::gil_scoped_release unlocked;
    status = tesmor_encode(&source.image, static_cast<tesmor_format>(format), brightness, &data,
                           &size, &error);
  }
  if (status != TESMOR_OK) return py::make_tuple(outcome(status, error), py::none());
  // The bytes object is Python's own memory: the library's buffer goes on every way out.
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> held(data, tesmor_buffer_free);
  return py::make_tuple(outcome(status, error),
                        py::bytes(reinterpret_cast<const char*>(held.get()), size));
}

py::tuple write_file(const py::array_t<std::uint16_t, py::array::c_style>& green,
                     const std::string& make, const std::string& model, int format,
                     float brightness, const std::string& path) {
  const borrowed_image source(green, make, model);
  tesmor_error error{};
  tesmor_status status;
  {
    py::gil_scoped_release unlocked;
    status = tesmor_write_file(&source.image, static_cast<tesmor_format>(format), brightness,
                               path.c_str(), &error);
  }
  return outcome(status, error);
}

}  // namespace

PYBIND11_MODULE(_tesmor, m) {
  m.doc() = "The library's calls; use the tesmor package, not this module.";
  m.attr("version") = tesmor_version();
  m.def("identify_path", [](const std::string& path) {
    return read_with([&](tesmor_image* image, tesmor_error* error) {
      return tesmor_identify_file(path.c_str(), image, error);
    });
  });
  m.def("identify_buffer", [](const py::buffer& source) {
    const bytes_view bytes(source);
    return read_with([&](tesmor_image* image, tesmor_error* error) {
      return tesmor_identify_memory(bytes.data(), bytes.size(), image, error);
    });
  });
  m.def("read_path", [](const std::string& path) {
    return read_with([&](tesmor_image* image, tesmor_error* error) {
      return tesmor_read_file(path.c_str(), image, error);
    });
  });
  m.def("read_buffer", [](const py::buffer& source) {
    const bytes_view bytes(source);
    return read_with([&](tesmor_image* image, tesmor_error* error) {
      return tesmor_read_memory(bytes.data(), bytes.size(), image, error);
    });
  });
  m.def("encode", &encode);
  m.def("write_file", &write_file);
}
