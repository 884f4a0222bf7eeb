#include "data/assets.h"

StoredPicture stored_picture(std::span<const std::uint8_t> file)
{
    const int width = file[4] | (file[5] << 8);
    const int height = file[6] | (file[7] << 8);
    return StoredPicture{width, height, file.data() + 10, file.data() + 10 + 768};
}
