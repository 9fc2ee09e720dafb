INSERT INTO tiposMateria (clave, descripcion) VALUES
    ('01', 'Materia prima'),
    ('02', 'Materia procesada'),
    ('03', 'Producto terminado'),
    ('04', 'Materia industria manufacturera'),
    ('05', 'Otro');
