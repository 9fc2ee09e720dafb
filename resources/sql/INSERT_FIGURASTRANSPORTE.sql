INSERT INTO figurasTransporte (clave, descripcion) VALUES
    ('01', 'Operador'),
    ('02', 'Propietario'),
    ('03', 'Arrendador'),
    ('04', 'Notificado'),
    ('05', 'Integrante de Coordinados');
