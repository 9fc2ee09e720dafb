INSERT INTO ubicacionesPolo (clave, descripcion) VALUES
    ('01', 'Coatzacoalcos I'),
    ('02', 'Coatzacoalcos II'),
    ('03', 'Texistepec'),
    ('04', 'San Juan Evangelista'),
    ('05', 'Salina Cruz'),
    ('06', 'San Blas Atempa');
