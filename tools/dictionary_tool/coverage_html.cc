namespace keyswap {}
