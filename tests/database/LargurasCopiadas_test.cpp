// The widths of the texts one table copies from another, read from the schema model the program
// migrates to (both modes): a person's name and address go into a sale, a movement and a service
// document, the company's into its bank accounts; each copy is at least as wide as the column it
// copies, and the columns they copy are at least as wide as the NF-e 4.00 fields they fill or
// are filled from, read from the official schema (leiauteNFe_v4.00.xsd). Every text column of the
// model named like a name or an address part is declared here, so that a new copy cannot come
// in narrower without a word.
#include "ConexaoTeste.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefZUVO.h"

#include "ImpressaoQt.h"
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace Teste_LargurasCopiadas {

namespace {

// "table.column" of a copy and of the column it copies.
struct Copia
{
    const char *copia;
    const char *origem;
};

const Copia LargurasCopiadas_Copias[] = {
    // The customer's and the responsible technician's names on the sale.
    {"vendas.razaoSocial", "pessoas.razaoSocial"},
    {"vendas.nomeRT", "pessoas.razaoSocial"},
    // The party of a movement (a sale's customer, a note's supplier or recipient).
    {"movimentacao.nomePessoa", "pessoas.razaoSocial"},
    {"movimentacao.bairro", "pessoas.bairro"},
    {"movimentacao.logradouro", "pessoas.logradouro"},
    {"movimentacao.numero", "pessoas.numero"},
    {"movimentacao.complemento", "pessoas.complemento"},
    // The taker of a service document.
    {"servicos.bairro", "pessoas.bairro"},
    {"servicos.logradouro", "pessoas.logradouro"},
    {"servicos.numero", "pessoas.numero"},
    // A bank account's holder: the company.
    {"caixas.razaoSocial", "empresa.razaoSocial"},
    {"caixas.bairro", "empresa.bairro"},
    {"caixas.logradouro", "empresa.logradouro"},
    {"caixas.numero", "empresa.numero"},
};

// The columns the copies come from, and the NF-e field each fills or is filled from (a path of
// element names in the schema, a named type first).
struct Origem
{
    const char *coluna;
    const char *campoNFe;
};

const Origem LargurasCopiadas_Origens[] = {
    {"pessoas.razaoSocial", "TNFe/infNFe/dest/xNome"},
    {"pessoas.razaoSocial", "TNFe/infNFe/emit/xNome"}, // a supplier's note
    {"pessoas.nomeFantasia", "TNFe/infNFe/emit/xFant"},
    {"pessoas.logradouro", "TEndereco/xLgr"},
    {"pessoas.numero", "TEndereco/nro"},
    {"pessoas.complemento", "TEndereco/xCpl"},
    {"pessoas.bairro", "TEndereco/xBairro"},
    {"empresa.razaoSocial", "TNFe/infNFe/emit/xNome"},
    {"empresa.nomeFantasia", "TNFe/infNFe/emit/xFant"},
    {"empresa.logradouro", "TEnderEmi/xLgr"},
    {"empresa.numero", "TEnderEmi/nro"},
    {"empresa.complemento", "TEnderEmi/xCpl"},
    {"empresa.bairro", "TEnderEmi/xBairro"},
};

// Text columns with such a name that copy nothing, with what they hold.
const Copia LargurasCopiadas_Proprias[] = {
    {"cheques.numero", "the cheque's own number"},
};

const QStringList &LargurasCopiadas_Nomes()
{
    static const QStringList nomes = {
        QStringLiteral("razaoSocial"), QStringLiteral("nomeFantasia"), QStringLiteral("nomePessoa"),
        QStringLiteral("nomeRT"),      QStringLiteral("bairro"),       QStringLiteral("logradouro"),
        QStringLiteral("numero"),      QStringLiteral("complemento"),
    };
    return nomes;
}

QString LargurasCopiadas_PastaSchemas()
{
    const QByteArray env = qgetenv("KELMORA_SCHEMAS_NFE");
    return env.isEmpty() ? QStringLiteral(KELMORA_SCHEMAS_NFE_DIR) : QString::fromLocal8Bit(env);
}

// Every maxLength of the schema by the path of the named type and elements around it.
QHash<QString, int> LargurasCopiadas_MaximosNFe()
{
    QHash<QString, int> maximos;
    QFile f(LargurasCopiadas_PastaSchemas() + QStringLiteral("/leiauteNFe_v4.00.xsd"));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no schema at " << f.fileName().toStdString();
        return maximos;
    }
    QXmlStreamReader x(&f);
    QStringList caminho;
    QList<bool> nomeados; // whether each open element pushed a name
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QString nome = x.attributes().value(QStringLiteral("name")).toString();
            const bool empilha =
                !nome.isEmpty() && (x.name() == QLatin1String("element") || x.name() == QLatin1String("complexType"));
            if (empilha) {
                caminho << nome;
            }
            nomeados << empilha;
            if (x.name() == QLatin1String("maxLength")) {
                maximos.insert(caminho.join(QLatin1Char('/')),
                               x.attributes().value(QStringLiteral("value")).toString().toInt());
            }
        } else if (x.isEndElement()) {
            if (!nomeados.isEmpty() && nomeados.takeLast()) {
                caminho.removeLast();
            }
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return maximos;
}

} // namespace

TEST(LargurasCopiadasTest, EveryCopyIsAsWideAsItsSourceAndTheSourcesAsTheNFe)
{
    const QHash<QString, int> nfe = LargurasCopiadas_MaximosNFe();
    ASSERT_EQ(nfe.value(QStringLiteral("TNFe/infNFe/dest/xNome")), 60) << "the schema read as expected";
    for (bool sincronizar : {false, true}) {
        SCOPED_TRACE(sincronizar);
        auto c = MakeTestConexao();
        TDefZUVO def(*c, sincronizar);
        ASSERT_NE(def.DadosTabela(), nullptr);
        QHash<QString, const TCampo *> colunas;
        for (const TTabela &t : def.DadosTabela()->Tabelas()) {
            for (const TCampo &campo : t.Campos) {
                colunas.insert(t.Nome + QLatin1Char('.') + campo.Nome, &campo);
            }
        }
        const auto largura = [&colunas](const char *nome) {
            const TCampo *campo = colunas.value(QLatin1String(nome));
            EXPECT_TRUE(campo && campo->Tipo == tpString) << nome << " is a text column of the model";
            return campo && campo->Tipo == tpString ? campo->Tamanho : 0;
        };
        QSet<QString> declaradas;
        for (const Copia &k : LargurasCopiadas_Copias) {
            EXPECT_GE(largura(k.copia), largura(k.origem)) << k.copia << " copies " << k.origem;
            declaradas << QLatin1String(k.copia) << QLatin1String(k.origem);
        }
        for (const Origem &o : LargurasCopiadas_Origens) {
            ASSERT_TRUE(nfe.contains(QLatin1String(o.campoNFe))) << o.campoNFe;
            EXPECT_GE(largura(o.coluna), nfe.value(QLatin1String(o.campoNFe))) << o.coluna << " and " << o.campoNFe;
            declaradas << QLatin1String(o.coluna);
        }
        for (const Copia &p : LargurasCopiadas_Proprias) {
            declaradas << QLatin1String(p.copia);
        }
        for (auto it = colunas.cbegin(); it != colunas.cend(); ++it) {
            if (it.value()->Tipo == tpString &&
                LargurasCopiadas_Nomes().contains(it.value()->Nome, Qt::CaseInsensitive)) {
                EXPECT_TRUE(declaradas.contains(it.key())) << it.key().toStdString() << " is declared here";
            }
        }
    }
}

} // namespace Teste_LargurasCopiadas
