CREATE TABLE tiposPermiso (
    id          INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave       TEXT NOT NULL DEFAULT (''),
    descripcion TEXT NOT NULL DEFAULT ('')
);
