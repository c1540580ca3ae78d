// The pet tables built from the system's own definitions on a schema of the test program, with
// what their keys reach (persons, cities, sales with their items and schedule rows, products, vital
// signs, deposit accounts), rows written as another workstation would, and a connection of the
// program's kind on it.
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
#include <memory>

namespace PetsTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_pets");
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
        DefContasCaixa(db);
        DefContas(db);
        DefAgendaServ(db);
    });
}

// What another workstation sees and writes (auto-commit).
inline QSqlDatabase Outra()
{
    return TestDb::SchemaConnection(QStringLiteral("pets_outra"), Schema());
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
    for (const char *t : {"agenda_serv", "itens_vendas", "contas", "vendas", "produtos_estoque", "produtos_barras",
                          "produtos", "sinais_vitais", "pets_proprietarios", "pets", "pessoas"}) {
        Grava(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo IN ('FRMANIVERSARIANTES', 'INFOGERAL')"));
}

// A person with an id of the test's choice; tel and cel as SQL literals (NULL allowed).
inline void Pessoa(int id, const QString &nome, const QString &tel = QStringLiteral("NULL"),
                   const QString &cel = QStringLiteral("NULL"), const QString &nascimento = QStringLiteral("NULL"))
{
    Grava(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, tel, cel, dtNascimento) "
                         "VALUES (%1, '%2', 'S', %3, %4, %5)")
              .arg(id)
              .arg(nome, tel, cel, nascimento));
}

inline void Pet(int id, const QString &nome, const QString &nascimento = QStringLiteral("NULL"),
                const QString &obito = QStringLiteral("NULL"))
{
    Grava(QStringLiteral("INSERT INTO pets (idPet, nome, dtNascimento, dtObito) VALUES (%1, '%2', %3, %4)")
              .arg(id)
              .arg(nome, nascimento, obito));
}

inline void Dono(int idPet, int idPessoa)
{
    Grava(QStringLiteral("INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (%1, %2)").arg(idPet).arg(idPessoa));
}

// A clinic sale of the person with one item for the pet.
inline void ItemDeVenda(int idPet, int idPessoa)
{
    Grava(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, nome) VALUES (1, 'CONSULTA')"));
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo) VALUES (%1, %2, 'PET')")
              .arg(idPet)
              .arg(idPessoa));
    Grava(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, idPet) VALUES (%1, 1, 1, %1)")
              .arg(idPet));
}

inline void SinalVital(int idPet, const QString &dataHora, const QString &peso, const QString &temp, int sis, int dia,
                       int fc)
{
    Grava(QStringLiteral("INSERT INTO sinais_vitais (idPet, dataHora, peso, temp, pressaoSis, pressaoDia, fc) "
                         "VALUES (%1, '%2', %3, %4, %5, %6, %7)")
              .arg(idPet)
              .arg(dataHora, peso, temp)
              .arg(sis)
              .arg(dia)
              .arg(fc));
}

// The readings of pet aIdPet in the week of 4 to 10 March 2024 (two on the 6th, the first at the
// week's first second, the last at its last second), one just before and one just after it, and
// one of pet aOutro inside it.
inline void SinaisDaSemana(int aIdPet, int aOutro)
{
    SinalVital(aIdPet, QStringLiteral("2024-03-10 23:59:59"), QStringLiteral("6.125"), QStringLiteral("38.9"), 130, 85,
               100);
    SinalVital(aIdPet, QStringLiteral("2024-03-04 00:00:00"), QStringLiteral("5.5"), QStringLiteral("38.5"), 120, 80,
               90);
    SinalVital(aIdPet, QStringLiteral("2024-03-06 15:30:00"), QStringLiteral("5.75"), QStringLiteral("39.1"), 125, 82,
               95);
    SinalVital(aIdPet, QStringLiteral("2024-03-06 08:00:00"), QStringLiteral("5.7"), QStringLiteral("38.0"), 118, 79,
               92);
    SinalVital(aIdPet, QStringLiteral("2024-03-11 00:00:00"), QStringLiteral("9"), QStringLiteral("40"), 1, 1, 1);
    SinalVital(aIdPet, QStringLiteral("2024-03-03 23:59:59"), QStringLiteral("9"), QStringLiteral("40"), 1, 1, 1);
    SinalVital(aOutro, QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("9"), QStringLiteral("40"), 1, 1, 1);
}

// A connection of the program's kind on the pets' schema, rolled back after each test.
class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override
    {
        CriarTabelas();
        Limpar();
    }

    QVariant NaTransacao(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
};

} // namespace PetsTeste
