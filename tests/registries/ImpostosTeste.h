// What the tests of the CFOP and NCM screens and of the product tax adjustments share: the
// product screen's tables (natures, CFOPs, NCMs, tax rules, revenue natures, groups, products,
// persons and suppliers' products), a data module on them, and helpers that read what another
// workstation sees and choose combo entries as the user does.
#pragma once

#include "FichaProdutosTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "shell/UVariaveisGlobais.h"

#include <QStringList>
#include <QTimer>
#include <memory>

class ImpostosTeste : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        FichaProdutosTeste::CriarTabelas();
        FichaProdutosTeste::Reiniciar();
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (idNatOp, descricao, tipo) VALUES (2, 'COMPRA', 'E'),"
                                    " (3, 'DEVOLUCAO DE VENDA', 'E'), (4, 'REMESSA', 'S')")
                         .arg(T("nat_op")));
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        crtAntes = Empresa.CRT;
        Empresa.CRT = 3;
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, FichaProdutosTeste::Schema());
        dm->ZConnection->Connect();
        for (TDataSet *d : {dm->zqCFOPs, dm->zqNcm, dm->zqProdutos}) {
            TFactorySQLUpdate::Create(d);
        }
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        Empresa.CRT = crtAntes;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        for (const char *g : {"impostos_recusa_saida", "cfops_recusa", "ncm_recusa"}) {
            if (TestDb::Available()) {
                TestDb::Exec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`%2`")
                                 .arg(FichaProdutosTeste::Schema(), QLatin1String(g)));
            }
        }
    }

    static QString T(const char *tabela) { return FichaProdutosTeste::T(tabela); }
    // What another workstation reads ("<null>" for NULL, "<none>" for no row).
    static QString Lido(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
    }
    // A trigger that refuses, from now on, what `quando` says (a BEFORE INSERT/UPDATE on a table).
    static void Recusar(const char *nome, const char *evento, const char *tabela, const char *condicao)
    {
        TestDb::Exec(QStringLiteral("CREATE TRIGGER `%1`.`%2` %3 ON %4 FOR EACH ROW BEGIN IF %5 THEN SIGNAL SQLSTATE"
                                    " '45000' SET MESSAGE_TEXT = 'recusado pelo teste'; END IF; END")
                         .arg(FichaProdutosTeste::Schema(), QLatin1String(nome), QLatin1String(evento), T(tabela),
                              QLatin1String(condicao)));
    }

    template <class W> static W *Ctl(QWidget *f, const QString &nome)
    {
        W *w = f->findChild<W *>(nome);
        EXPECT_NE(nullptr, w) << nome.toStdString();
        return w;
    }
    // Chooses the entry of the code as the user does (the change handlers run); -1 empties it.
    static void Escolhe(QWidget *f, const QString &combo, const QString &codigo)
    {
        auto *cb = Ctl<TComboBoxEx2>(f, combo);
        if (!cb) {
            return;
        }
        for (int i = 0; i < cb->count(); ++i) {
            if (TComboBoxEx2::CodeOf(cb->itemText(i)).toString().trimmed() == codigo) {
                cb->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << combo.toStdString() << " has no " << codigo.toStdString();
    }
    static QString Codigo(QWidget *f, const QString &combo)
    {
        auto *cb = Ctl<TComboBoxEx2>(f, combo);
        return !cb || cb->currentIndex() < 0 ? QString() : TComboBoxEx2::CodeOf(cb->currentText()).toString().trimmed();
    }
    static void Valor(QWidget *f, const QString &nome, double v)
    {
        if (auto *e = Ctl<TEditNumericEx>(f, nome)) {
            e->SetValue(v);
        }
    }
    static bool SoLeitura(QWidget *f, const QString &nome)
    {
        auto *e = Ctl<TEditNumericEx>(f, nome);
        return e && e->isReadOnly();
    }
    template <class F> F *Tela()
    {
        return qobject_cast<F *>(MDI.FindForm(QString::fromLatin1(F::staticMetaObject.className())));
    }

    std::unique_ptr<TDM1> dm;
    int crtAntes = 0;
};
