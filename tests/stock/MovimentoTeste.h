// What the tests of the stock screens that write movements share: the stock suite's schema (real
// triggers), a data module on it with the shared movement datasets posting through their
// generated statements, a main window as the child windows' parent, a logged-in operator,
// product choices scripted by key, and the balances read back through the stock figure.
#pragma once

#include "EstoqueTeste.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "registries/uDtoProduto.h"
#include "stock/UMovimentoEstoque.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

namespace MovimentoTeste {

// The search dialog answered by product key (0 or a key not listed closes it without a choice).
class DialogosPorChave : public TEstoqueDialogos
{
public:
    std::deque<qint64> produtos;
    QList<qint32> estoquesVistos; // the location each search was made at
    qint32 EscolherEstoque(QObject *, TConexao &) override { return -1; }
    qint32 EscolherTabelaPreco(QObject *, TConexao &, qint32) override { return 0; }
    bool EscolherProduto(QObject *, TConexao &conexao, const TSqlProduto &sql, const QStringList &, bool,
                         const std::function<void(const TDataSet &)> &escolhido) override
    {
        estoquesVistos << sql.Parametros.value(QStringLiteral("pIdEstoque")).toInt();
        const qint64 chave = produtos.empty() ? 0 : produtos.front();
        if (!produtos.empty()) {
            produtos.pop_front();
        }
        TDataSet q(&conexao);
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("Id. Produto"))->AsInt64() == chave) {
                escolhido(q);
                return true;
            }
        }
        return false;
    }
};

class Fixture : public EstoqueTeste::Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        for (TDataSet *ds : {dm->zqMovimentacao, dm->zqItens, dm->zqEstoque}) {
            TFactorySQLUpdate::Create(ds);
        }
        auto d = std::make_unique<DialogosPorChave>();
        dialogos = d.get();
        SetEstoqueDialogos(std::move(d));
        MultiplosEstoques = true;
        IdOperadorLogado = QStringLiteral("1");
        NomeOperadorLogado = QStringLiteral("Maria Souza");
        ultimoAntes = Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
        romaneios.clear();
        SetImprimirRomaneio([this](qint64 id, const QString &modo) { romaneios << qMakePair(id, modo); });
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1000, 700);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
    }

    void TearDown() override
    {
        if (TestDb::Available() && area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
            Processar();
        }
        janela.reset();
        area = nullptr;
        SetImprimirRomaneio(nullptr);
        SetEstoqueDialogos(nullptr);
        TEstoque::DeleteInstance();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        if (TestDb::Available()) {
            // The movements a test wrote go, their items first so that the triggers give the stock back.
            Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes));
            Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > %1").arg(ultimoAntes));
        }
        IdOperadorLogado.clear();
        NomeOperadorLogado.clear();
        Base::TearDown();
    }

    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A key sent where the focus is, as the screens' key handlers see it.
    static void Tecla(QWidget *foco, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        foco->setFocus();
        QTest::keyClick(foco, key, mod);
    }

    // A value as another workstation reads it (what was committed).
    QVariant Escalar(const QString &sql)
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }
    // The rows of a statement as "a|b|c" texts, read by another workstation.
    QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QStringList r;
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return r;
        }
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i) {
                campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            }
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // The movements written since the test began, as "tpNota|modoMov|stMov".
    QStringList Novos()
    {
        return Linhas(QStringLiteral("SELECT tpNota, modoMov, stMov FROM movimentacao WHERE idMovimentacao > %1 "
                                     "ORDER BY idMovimentacao")
                          .arg(ultimoAntes));
    }
    // The product's total stock (produtos_estoque) and its balance at a location (the stock
    // lookup's figure per location), as committed.
    Currency Total(qint64 produto)
    {
        return Currency::fromSql(
            Escalar(QStringLiteral("SELECT COALESCE(SUM(estoque), 0) FROM produtos_estoque WHERE idProduto = %1")
                        .arg(produto))
                .toString());
    }
    Currency Local(qint64 produto, qint32 local)
    {
        TSqlProdutoFiltro f;
        f.IdEstoque = local;
        f.Codigo = QString::number(produto);
        f.MultiplosEstoques = true;
        f.ExibirFracionados = true;
        f.ExibirRestaurante = true;
        const TSqlProduto sql = MontarSqlEntrada(f);
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        try {
            ExecNamedSQL(q, sql.SQL.join(QLatin1Char('\n')),
                         [&sql](const QString &nome) { return sql.Parametros.value(nome); });
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            return {};
        }
        return q.next() ? Currency::fromSql(q.value(QStringLiteral("Estoque")).toString()) : Currency();
    }
    QStringList Mensagens() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            r << m.text;
        }
        return r;
    }

    std::unique_ptr<TDM1> dm;
    DialogosPorChave *dialogos = nullptr;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    qint64 ultimoAntes = 0;
    QList<QPair<qint64, QString>> romaneios;
};

} // namespace MovimentoTeste
