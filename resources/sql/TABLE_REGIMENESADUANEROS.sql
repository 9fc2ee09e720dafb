CREATE TABLE regimenesAduaneros (
    id          INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave       TEXT NOT NULL,
    descripcion TEXT NOT NULL
);
