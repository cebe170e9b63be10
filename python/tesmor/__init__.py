"""The green channel of FUJIFILM FinePix raw files (RAF) as NumPy arrays.

    >>> import tesmor
    >>> image = tesmor.read("DSCF0001.RAF")
    >>> image.green.shape, image.green.dtype
    ((1440, 2176), dtype('uint16'))
    >>> image.save("DSCF0001.tif")

The samples are exactly those of the tesmor program's 16-bit PGM, and encode() and
Image.save() give exactly the program's files. A source is a path (str, bytes or
os.PathLike), a bytes-like object holding a file's bytes (bytes, bytearray, memoryview, mmap:
read in place) or a binary file object (read whole). Reading and encoding release the
interpreter's lock, so threads read several files at once.
"""

from __future__ import annotations

import os
from typing import Any, BinaryIO, Optional, Tuple, Union

import numpy as np

from . import _tesmor

__all__ = [
    "Camera",
    "Error",
    "Image",
    "ImageTooLargeError",
    "ShortFileError",
    "UnsupportedCameraError",
    "UnsupportedFileError",
    "encode",
    "formats",
    "identify",
    "read",
]

__version__: str = _tesmor.version

Source = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]", bytearray, memoryview, BinaryIO]

# The library's statuses.
_OK, _UNSUPPORTED_FORMAT, _UNSUPPORTED_CAMERA, _SHORT_FILE = 0, 1, 2, 3
_TOO_LARGE, _OUT_OF_MEMORY, _SYSTEM_ERROR, _BAD_ARGUMENT = 4, 5, 6, 7

#: The formats of encode() and Image.save(), with the program's options that write them.
formats = {"pgm8": 0, "psd": 1, "pgm16": 2, "tiff8": 3, "tiff16": 4}
# The format of Image.save() for each extension, when none is given.
_format_of_extension = {".pgm": "pgm8", ".tif": "tiff8", ".tiff": "tiff8", ".psd": "psd"}


class Error(Exception):
    """A file tesmor cannot read, or an image it cannot encode."""


class UnsupportedFileError(Error, ValueError):
    """Not a raw file that names a camera: "unsupported file format."."""


class UnsupportedCameraError(Error, ValueError):
    """A camera tesmor does not read: "FUJIFILM FinePix X100 is not supported."."""


class ImageTooLargeError(Error):
    """The image does not fit the format: "image too large for a PSD document."."""


class ShortFileError(Error):
    """The file ends before all of its samples; .image holds what was read (the missing
    samples 0), as read(source, allow_short=True) would return it."""

    def __init__(self, message: str, image: "Image") -> None:
        super().__init__(message, image)
        self.image = image

    def __str__(self) -> str:
        return str(self.args[0])


def _text(data: bytes) -> str:
    # Every byte stands for one character, so the text keeps the file's bytes whatever they are.
    return data.decode("latin-1")


class _Named:
    # What a camera and an image share: the make and model the file names, as bytes and text.
    __slots__ = ()
    make_bytes: bytes
    model_bytes: bytes

    @property
    def make(self) -> str:
        """The make the file names, a character for each byte (Latin-1)."""
        return _text(self.make_bytes)

    @property
    def model(self) -> str:
        """The model the file names, a character for each byte (Latin-1)."""
        return _text(self.model_bytes)


class Camera(_Named):
    """A file's camera and image size, as identify() finds them."""

    __slots__ = ("make_bytes", "model_bytes", "width", "height")

    def __init__(self, make_bytes: bytes, model_bytes: bytes, width: int, height: int) -> None:
        self.make_bytes = make_bytes
        self.model_bytes = model_bytes
        self.width = width
        self.height = height

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Camera):
            return NotImplemented
        return self.__reduce__()[1] == other.__reduce__()[1]

    def __hash__(self) -> int:
        return hash(self.__reduce__()[1])

    def __reduce__(self) -> Any:
        return (Camera, (self.make_bytes, self.model_bytes, self.width, self.height))

    def __repr__(self) -> str:
        return f"<tesmor.Camera {self.make} {self.model} {self.width}x{self.height}>"


class Image(_Named):
    """A file's green raster (green: a (height, width) uint16 array) with its camera.

    short_file is True when the file ended before all of its samples (they are 0 then)."""

    __slots__ = ("green", "make_bytes", "model_bytes", "short_file")

    def __init__(
        self,
        green: Any,
        make: Union[str, bytes] = b"",
        model: Union[str, bytes] = b"",
        short_file: bool = False,
    ) -> None:
        self.green: np.ndarray = _checked_green(green)
        self.make_bytes = make.encode("latin-1") if isinstance(make, str) else bytes(make)
        self.model_bytes = model.encode("latin-1") if isinstance(model, str) else bytes(model)
        self.short_file = bool(short_file)

    @property
    def width(self) -> int:
        return int(self.green.shape[1])

    @property
    def height(self) -> int:
        return int(self.green.shape[0])

    def encode(self, format: str = "pgm8", brightness: float = 1.0) -> bytes:
        """The program's file of the image in the format; see tesmor.encode()."""
        return encode(self, format, brightness)

    def save(
        self,
        path: Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"],
        format: Optional[str] = None,
        brightness: float = 1.0,
    ) -> None:
        """Writes the image to path whole or not at all, as the program writes its outputs: a
        file that had the name stays as it was unless the whole image took its place. Without
        a format, the extension chooses: .pgm 8-bit PGM, .tif 8-bit TIFF, .psd PSD."""
        if format is None:
            extension = os.path.splitext(os.fsdecode(os.fspath(path)))[1].lower()
            if extension not in _format_of_extension:
                raise ValueError(
                    f"no format for the extension {extension!r}: give format= one of "
                    + ", ".join(formats)
                )
            format = _format_of_extension[extension]
        code = _format_code(format)
        status, errno, message = _tesmor.write_file(
            self.green, self.make_bytes, self.model_bytes, code, _brightness(brightness),
            _system_path(path),
        )
        _raise_for(status, errno, message, os.fspath(path))

    def __reduce__(self) -> Any:
        return (Image, (self.green, self.make_bytes, self.model_bytes, self.short_file))

    def __repr__(self) -> str:
        cut = " short" if self.short_file else ""
        return f"<tesmor.Image {self.make} {self.model} {self.width}x{self.height}{cut}>"


def _checked_green(green: Any) -> np.ndarray:
    if not isinstance(green, np.ndarray):
        raise TypeError(f"the samples must be a numpy.ndarray of uint16, not {type(green).__name__}")
    if green.dtype != np.uint16:
        raise TypeError(f"the samples must be uint16, not {green.dtype}")
    if green.ndim != 2:
        raise ValueError(f"the samples must be 2-D (height, width), not {green.ndim}-D")
    if green.shape[0] == 0 or green.shape[1] == 0:
        raise ValueError(f"the samples must hold at least one row and column, not {green.shape}")
    if green.shape[0] > 0x7FFFFFFF or green.shape[1] > 0x7FFFFFFF:
        raise ValueError(f"an image of {green.shape} is too large")
    # The library reads rows one after another in the machine's byte order.
    return np.ascontiguousarray(green)


def _format_code(format: str) -> int:
    if format not in formats:
        raise ValueError(f"unknown format {format!r}: one of " + ", ".join(formats))
    return formats[format]


def _brightness(brightness: float) -> float:
    value = float(brightness)
    if not value >= 0.0:  # also NaN
        raise ValueError(f"the brightness must be 0 or more, not {brightness!r}")
    return value


def _system_path(path: Any) -> bytes:
    # The library takes the system's bytes of a name, UTF-8 on Windows.
    name = os.fspath(path)
    if os.name == "nt":
        return os.fsdecode(name).encode("utf-8")
    return os.fsencode(name)


def _raise_for(status: int, errno: int, message: str, filename: Any, image: Optional[Image] = None) -> None:
    if status == _OK:
        return
    if status == _SYSTEM_ERROR:
        raise OSError(errno, message, filename)  # the subclass of the errno: FileNotFoundError, ...
    if status == _OUT_OF_MEMORY:
        raise MemoryError(message)
    if status == _SHORT_FILE:
        raise ShortFileError(message, image)  # type: ignore[arg-type]
    error = {
        _UNSUPPORTED_FORMAT: UnsupportedFileError,
        _UNSUPPORTED_CAMERA: UnsupportedCameraError,
        _TOO_LARGE: ImageTooLargeError,
        _BAD_ARGUMENT: ValueError,
    }.get(status, Error)
    raise error(message)


def _call(kind: str, source: Source) -> Tuple[Any, Any]:
    # A path, the bytes of a file, or a file object to read whole; returns the library's answer
    # and the name for OSError.
    if isinstance(source, (str, os.PathLike)) or (
        isinstance(source, bytes) and source and b"\0" not in source
    ):
        # bytes without a NUL can only be a name, and a name no file's bytes: every raw file
        # holds NUL bytes, and no name does.
        return getattr(_tesmor, kind + "_path")(_system_path(source)), os.fspath(source)
    if hasattr(source, "read") and not isinstance(source, (bytes, bytearray, memoryview)):
        data = source.read()
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError("the file object must be opened in binary mode ('rb')")
        return getattr(_tesmor, kind + "_buffer")(data), getattr(source, "name", None)
    try:
        view = memoryview(source)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError(
            "the source must be a path, a bytes-like object or a binary file object, not "
            + type(source).__name__
        ) from None
    with view:
        # Read in place, unless the bytes lie apart (a strided view): then a copy of them.
        data = view if view.c_contiguous else view.tobytes()
        return getattr(_tesmor, kind + "_buffer")(data), None


def identify(source: Source) -> Camera:
    """The camera of a raw file and the size of its image, without reading its samples."""
    (outcome, fields), filename = _call("identify", source)
    status, errno, message = outcome
    _raise_for(status, errno, message, filename)
    make, model, width, height, _, _ = fields
    return Camera(make, model, width, height)


def read(source: Source, allow_short: bool = False) -> Image:
    """The green raster of a raw file, with its camera.

    A file that ends before all of its samples raises ShortFileError, whose .image holds what
    was read; with allow_short=True that image is returned instead (image.short_file True)."""
    (outcome, fields), filename = _call("read", source)
    status, errno, message = outcome
    make, model, _, _, short_file, green = fields
    image = Image(green, make, model, short_file) if green is not None else None
    if status == _SHORT_FILE and allow_short and image is not None:
        return image
    _raise_for(status, errno, message, filename, image)
    assert image is not None
    return image


def encode(image: Union[Image, np.ndarray], format: str = "pgm8", brightness: float = 1.0) -> bytes:
    """The bytes of the program's file of the image (an Image, or a 2-D uint16 array, which has
    no make or model) in the format: "pgm8" (-2, the default), "pgm16" (-4), "psd" (-3),
    "tiff8" (-T) or "tiff16" (-4 -T), its samples multiplied by brightness."""
    if not isinstance(image, Image):
        image = Image(image)
    code = _format_code(format)
    outcome, data = _tesmor.encode(
        image.green, image.make_bytes, image.model_bytes, code, _brightness(brightness)
    )
    status, errno, message = outcome
    _raise_for(status, errno, message, None)
    assert data is not None  # given whenever the status is OK
    return data
