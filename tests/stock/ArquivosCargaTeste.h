// What the tests of the scale and price-check files share: the products table built from the
// system's definitions on a schema of the test program, products put in by each test inside
// the transaction it rolls back, and the file read back as bytes.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TabelaPrecosTeste.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class ArquivosCargaFixture : public SchemaFixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_carga"); }
    void prepare() override { CriarModeloTeste(schema(), DefinirTabelasPrecosTeste); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (conexao) {
            Exec(QStringLiteral("DELETE FROM produtos"));
        }
    }

public:
    static QByteArray Ler(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};
