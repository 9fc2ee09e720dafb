INSERT INTO autotransportesCatalogo (id, permSCT, numPermisoSCT, configVehicular, pesoBrutoVehicular, placaVM, anioModeloVM, aseguraRespCivil, polizaRespCivil, aseguraMedAmbiente, polizaMedAmbiente, subTipoRem, placa, subTipoRem2, placa2) VALUES
    (0, 'TPAF19', 'SCT123456', 'T3S3S2', 3.5, 'ABC1234', 2015, 'AXXA', 'AXXA123456', '', '', 'CTR005', 'SCT1234', '', '');
