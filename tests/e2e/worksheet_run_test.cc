// worksheet runs come with the worksheet subsystem
