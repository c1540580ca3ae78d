// The item dialogs of the consultation and hospitalisation records under the offscreen platform:
// the fixture sale with employees, a veterinarian, an analyser, exams and medicines in their
// groups, the searches answered by choosing a key, and a dialog shown (not run modally) so that a
// test can click and read it.
#pragma once

#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "core/uDTO.h"

#include <QApplication>
#include <QWidget>
#include <memory>

class ConsultasDialogoTeste : public TelasClinicaTeste
{
protected:
    enum : int { Analista = 22, Inativo = 23 };
    enum : qint64 { ProdVermifugo = 66, ProdSemGrupo = 67, ExameInativo = 56, ExameSemGrupo = 57 };

    void prepare() override
    {
        using namespace ClinicaTeste;
        TelasClinicaTeste::prepare();
        VendaDeTodosOsTipos();
        Pessoa(Analista, QStringLiteral("PAULO ANALISTA"));
        Pessoa(Inativo, QStringLiteral("LUIZ AUSENTE"));
        Grava(QStringLiteral("UPDATE pessoas SET tpFuncionario = 'S', comissaoVenda = 5.5 WHERE idPessoa = %1")
                  .arg(Responsavel));
        Grava(QStringLiteral("UPDATE pessoas SET tpVeterinario = 'S' WHERE idPessoa = %1").arg(Veterinario));
        Grava(QStringLiteral("UPDATE pessoas SET comissaoVenda = 12.25 WHERE idPessoa = %1").arg(Analista));
        Grava(QStringLiteral("UPDATE pessoas SET tpFuncionario = 'S', tpVeterinario = 'S', status = 'I' "
                             "WHERE idPessoa = %1")
                  .arg(Inativo));
        Grupo(901, QStringLiteral("LABORATORIO"));
        Grupo(902, QStringLiteral("FARMACIA"));
        Grava(QStringLiteral("UPDATE grupo_produtos SET tipo = 'P' WHERE idgrupoProduto = 902"));
        Produto(ProdVermifugo, 6, QStringLiteral("VERMIFUGO"), QStringLiteral("7.35"));
        Produto(ProdSemGrupo, 6, QStringLiteral("SORO"), QStringLiteral("3"));
        Produto(ExameInativo, 5, QStringLiteral("UREIA"), QStringLiteral("9"));
        Produto(ExameSemGrupo, 5, QStringLiteral("CREATININA"), QStringLiteral("9"));
        Grava(QStringLiteral("UPDATE produtos SET status = 'A', idGrupoProduto = NULL"));
        Grava(QStringLiteral("UPDATE produtos SET idGrupoProduto = 901 WHERE tipoProd = 5 AND idProduto <> %1")
                  .arg(ExameSemGrupo));
        Grava(QStringLiteral("UPDATE produtos SET idGrupoProduto = 902 WHERE tipoProd = 6 AND idProduto <> %1")
                  .arg(ProdSemGrupo));
        Grava(QStringLiteral("UPDATE produtos SET status = 'I' WHERE idProduto = %1").arg(ExameInativo));
        Grava(QStringLiteral("UPDATE produtos SET valVenda = 45.5, idAnalisador = %1, tipoExame = 1, laudar = 'S', "
                             "rapido = 'N' WHERE idProduto = %2")
                  .arg(Analista)
                  .arg(ProdExame));
        Grava(QStringLiteral("UPDATE produtos SET tipoExame = 2, laudar = 'N', rapido = 'S' WHERE idProduto = %1")
                  .arg(ProdExame2));
    }

    void TearDown() override
    {
        TfchConsultasDialogo::ExecutarBusca = nullptr;
        TfchConsultasAplicacao::Agora = nullptr;
        TelasClinicaTeste::TearDown();
    }

    // A dialog of the main window, shown so that focus moves and clicks work.
    template <class D> std::unique_ptr<D> Dialogo()
    {
        auto d = std::make_unique<D>(janela.get());
        d->setModal(false);
        d->show();
        QApplication::setActiveWindow(d.get());
        return d;
    }

    // The search answered by choosing aId, counting the searches that open from now on.
    void Escolhe(qint64 aId)
    {
        buscas = 0;
        TfchConsultasDialogo::ExecutarBusca = [this, aId, escolher = Escolher(aId)](TlstAuxiliar &d) {
            ++buscas;
            return escolher(d);
        };
    }

    static QString Foco(QWidget *d) { return d->focusWidget() ? d->focusWidget()->objectName() : QString(); }

    // The object as it stands: its values, null flags and state.
    static QString Retrato(const TDto &dto)
    {
        return dto.ToJSON() + QLatin1Char('#') + QString::number(int(dto.State()));
    }

    int buscas = 0;
};
