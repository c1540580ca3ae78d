// The clinic's tables built from the system's own definitions on a schema of the test program,
// with what their keys reach (persons, products, sales and their items, pets, vital signs,
// prescriptions), rows written as another workstation would, the fixture sale that holds one
// record of every clinical kind, and a connection of the program's kind on it.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace ClinicaTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_clinica");
}

// Once per program.
inline void CriarTabelas()
{
    CriarModeloTeste(Schema(), [](TDB &db) {
        DefConfiguracoes(db);
        DefCidades(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefClassificacao(db);
        DefTipoPg(db);
        DefPlanoVendas(db);
        DefCategorias(db);
        DefGrupoProduto(db);
        DefMarcas(db);
        DefProdutos(db);
        DefProdutosPet(db);
        DefProdutosBarras(db);
        DefProdutosEstoque(db);
        DefVendas(db);
        DefItensVendas(db);
        DefItensVendasPet(db);
        DefPets(db);
        DefPetsProprietarios(db);
        DefSinaisVitais(db);
        DefReceituarioPet(db);
        DefLeitos(db);
        DefAmostras(db);
        DefAcompanhamento(db);
        DefExamesItens(db);
        DefContasCaixa(db);
        DefContas(db);
        DefPlanosVacinacao(db);
        DefPlanosVacinacaoItens(db);
        DefAgendaServ(db);
    });
}

// What another workstation sees and writes (auto-commit).
inline QSqlDatabase Outra()
{
    return TestDb::SchemaConnection(QStringLiteral("clinica_outra"), Schema());
}
inline void Grava(const QString &sql)
{
    TestDb::ExecOn(Outra(), sql);
}
inline QVariant Le(const QString &sql)
{
    QSqlQuery q(Outra());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// Every row of the tests' tables goes, committed.
inline void Limpar()
{
    for (const char *t : {"acompanhamento", "agenda_serv", "planos_vacinacao_itens", "planos_vacinacao", "amostras", "itens_vendas", "receituario_pet",
                          "vendas", "produtos", "sinais_vitais", "pets", "pessoas"}) {
        Grava(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
}

inline void Pessoa(int id, const QString &nome)
{
    Grava(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (%1, '%2')").arg(id).arg(nome));
}

inline void Pet(int id, const QString &nome)
{
    Grava(QStringLiteral("INSERT INTO pets (idPet, nome) VALUES (%1, '%2')").arg(id).arg(nome));
}

// A product group of the tests (keys from 900 on, emptied here first).
inline void Grupo(int id, const QString &descricao)
{
    Grava(QStringLiteral("DELETE FROM grupo_produtos WHERE idgrupoProduto = %1").arg(id));
    Grava(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (%1, '%2', 'S')")
              .arg(id)
              .arg(descricao));
}

// A product of the kind (TTipoProd's number) at the price (an SQL literal).
inline void Produto(qint64 id, int tipoProd, const QString &nome, const QString &valVenda = QStringLiteral("0"))
{
    Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd, valVenda) VALUES (%1, '%2', %3, %4)")
              .arg(id)
              .arg(nome)
              .arg(tipoProd)
              .arg(valVenda));
}

// A sale of the kind and status letters; its customer an SQL literal (NULL: none).
inline void Venda(qint64 id, const QString &cliente = QStringLiteral("NULL"),
                  const QString &tipo = QStringLiteral("PET"), const QString &status = QStringLiteral("A"))
{
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo, status) VALUES (%1, %2, '%3', '%4')")
              .arg(id)
              .arg(cliente, tipo, status));
}

// A sale item; `colunas` and `valores` add further columns, each beginning with a comma.
inline void Item(qint64 idVendaItem, qint64 idVenda, int idItem, qint64 idProduto, const QString &colunas = QString(),
                 const QString &valores = QString())
{
    Grava(
        QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto%1) VALUES (%2, %3, %4, %5%6)")
            .arg(colunas)
            .arg(idVendaItem)
            .arg(idVenda)
            .arg(idItem)
            .arg(idProduto)
            .arg(valores));
}

// The products of the fixture sale, one of each clinical kind.
enum : qint64 { ProdConsulta = 1, ProdExame = 5, ProdExame2 = 55, ProdAplicacao = 6, ProdInternacao = 4 };
// Its items: the consultation, two exams, a medicine application and a hospitalisation daily rate.
enum : qint64 { ItemConsulta = 101, ItemExame1 = 102, ItemExame2 = 103, ItemAplicacao = 104, ItemInternacao = 105 };
// Its people, pet and the consultation's prescription.
enum : int { Cliente = 10, Veterinario = 20, Responsavel = 21, PetRex = 30, Receita = 7 };

// Sale 1 of customer 10 with one item of every clinical kind, all for pet 30; the application
// carries out prescription 7 (route Oral) of the consultation.
inline void VendaDeTodosOsTipos()
{
    Pessoa(Cliente, QStringLiteral("MARIA CLIENTE"));
    Pessoa(Veterinario, QStringLiteral("DRA. ANA VETERINARIA"));
    Pessoa(Responsavel, QStringLiteral("JOSE AUXILIAR"));
    Pet(PetRex, QStringLiteral("REX"));
    Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"), QStringLiteral("120"));
    Produto(ProdExame, 5, QStringLiteral("HEMOGRAMA"), QStringLiteral("45"));
    Produto(ProdExame2, 5, QStringLiteral("GLICOSE"), QStringLiteral("20"));
    Produto(ProdAplicacao, 6, QStringLiteral("ANTIBIOTICO"), QStringLiteral("12.5"));
    Produto(ProdInternacao, 4, QStringLiteral("DIARIA"), QStringLiteral("200"));
    Venda(1, QString::number(Cliente));
    Item(ItemConsulta, 1, 1, ProdConsulta,
         QStringLiteral(", nome, idVendedor, idPet, dataHora, status, queixa, qtde, valUn, vSubTotal, vTotal"),
         QStringLiteral(", 'CONSULTA', %1, %2, '2024-03-05 10:00:00', 1, 'TOSSE', 1, 120, 120, 120")
             .arg(Veterinario)
             .arg(PetRex));
    Item(ItemExame1, 1, 2, ProdExame, QStringLiteral(", idPet, dataHora, status"),
         QStringLiteral(", %1, '2024-03-05 10:10:00', 1").arg(PetRex));
    Item(ItemExame2, 1, 3, ProdExame2, QStringLiteral(", idPet, dataHora, status"),
         QStringLiteral(", %1, '2024-03-05 10:20:00', 1").arg(PetRex));
    Grava(QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, idPrescritor, idProduto, "
                         "modoAdministracao, IntervaloHoras, dosagem, duracaoDias, dhInicio) "
                         "VALUES (%1, %2, %3, %4, 7, 8, 2, 5, '2024-03-05 12:00:00')")
              .arg(Receita)
              .arg(ItemConsulta)
              .arg(Veterinario)
              .arg(ProdAplicacao));
    Item(ItemAplicacao, 1, 4, ProdAplicacao,
         QStringLiteral(", nome, idVendedor, idPet, dataHora, status, idReceituarioPet, dosagem, qtde, valUn"),
         QStringLiteral(", 'ANTIBIOTICO', %1, %2, '2024-03-05 12:00:00', 1, %3, 2, 1, 12.5")
             .arg(Responsavel)
             .arg(PetRex)
             .arg(Receita));
    Item(ItemInternacao, 1, 5, ProdInternacao, QStringLiteral(", idPet, dataHora, status"),
         QStringLiteral(", %1, '2024-03-05 11:00:00', 1").arg(PetRex));
}

// A connection of the program's kind on the clinic's schema, rolled back after each test.
class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override
    {
        CriarTabelas();
        Limpar();
    }

    // One value read inside the test's own transaction.
    QVariant NaTransacao(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
};

} // namespace ClinicaTeste
