# cmake -DOUT=image -P blankdisk.cmake: a 720 KB disk image (1,440 sectors of 512 bytes) of E5h, the
# contents of a freshly formatted disk.
string(ASCII 229 byte)
string(REPEAT "${byte}" 512 sector)
string(REPEAT "${sector}" 1440 disk)
file(WRITE "${OUT}.tmp" "${disk}")
file(RENAME "${OUT}.tmp" "${OUT}")
