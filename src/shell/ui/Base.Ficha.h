// The record screen of the newer screens, over data objects: a field group at the top, Salvar
// (Enter) and Cancelar (Esc). TbaseFicha is the frame; TbaseFichaDto<T> adds the usual data
// logic: Execute with the owning list and the object, Salvar through the table access with
// commit, or rollback and the message, the screen staying with what was typed.
//
// How to derive:
//
//     class TfchMarcasDto : public TbaseFichaDto<TMarcasDto>
//     {
//         Q_OBJECT
//     public:
//         TfchMarcasDto()
//         {
//             setWindowTitle(QStringLiteral("Marca"));
//             edtDescricao = new TEditEx(lgCabecalho);
//             edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
//             AddCampo(QStringLiteral("Descrição"), edtDescricao, 2);
//         }
//     protected:
//         void Preencher(const TMarcasDto &d) override { edtDescricao->setText(d.Descricao.Value()); }
//         bool Validar() override { return Exigir(edtDescricao, QStringLiteral("Informe a descrição.")); }
//         void Gravar(TMarcasDto &d) override { d.Descricao.SetValue(edtDescricao->text()); }
//     private:
//         TEditEx *edtDescricao;
//     };
//
// The list hands it the list and the object (TbaseListaDto does). fConector is the shared
// connection unless the descendant sets another. An object with parts of its own (items, for
// example) posts them in an override of Postar, so that they are saved or undone with it.
#pragma once

#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "shell/ui/UBaseForm.h"

#include <QLineEdit>
#include <QPushButton>

class TbaseFicha : public TBaseForm
{
    Q_OBJECT
public:
    explicit TbaseFicha(QWidget *parent = nullptr);

    TDataSetState State = TDataSetState::dsBrowse; // for descendants
    bool ContinuarFicha = true;                    // for descendants

public slots:
    void BtnCancelClick();

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    // A missing value: the message, the focus on its control, false.
    bool Exigir(QLineEdit *control, const QString &mensagem);

    QWidget *lgCabecalho; // the descendant's fields (AddCampo); BtnOk shows only when connected
};

template <class T> class TbaseFichaDto : public TbaseFicha
{
public:
    explicit TbaseFichaDto(QWidget *parent = nullptr) : TbaseFicha(parent)
    {
        QObject::connect(BtnOk, &QPushButton::clicked, this, [this] { Guard("BtnOkClick", [this] { Salvar(); }); });
    }

    TConector *fConector = ConexaoCompartilhada();

    // Takes the owning list and the object to edit: an object not yet in the list is a new one,
    // which the screen keeps until it is saved; one in the list is edited on a copy, so that a
    // failed or cancelled save leaves the list as it was.
    void Execute(TObjLst<T> *aLista, T *aDto)
    {
        if (!aLista) {
            throw Exception(QStringLiteral("Informe a Lista"));
        }
        if (!aDto) {
            throw Exception(QStringLiteral("Informe o Dto"));
        }
        m_lista = aLista;
        if (aLista->Contains(aDto)) {
            m_original = aDto;
            m_copia.reset(static_cast<T *>(aDto->Clone().release()));
            State = TDataSetState::dsEdit;
        } else {
            m_original = nullptr;
            m_copia.reset(aDto);
            State = TDataSetState::dsInsert;
        }
        Preencher(*m_copia);
    }

    T *Dto() const { return m_copia.get(); }
    TObjLst<T> *Lista() const { return m_lista; }

protected:
    virtual void Preencher(const T &aDto) = 0;
    virtual bool Validar() { return true; }
    virtual void Gravar(T &aDto) = 0;
    // Posts the object through the table access on fConector, inside the save's mark on the
    // transaction; a descendant whose object has parts of its own posts them here too.
    virtual TReturnBoolean Postar(T &aDto)
    {
        TBLO<T> blo(fConector);
        blo.SetDto(&aDto);
        return blo.Post();
    }

    void Salvar()
    {
        if (!m_copia || !m_lista || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!Validar()) {
            return;
        }
        Gravar(*m_copia);
        // The post marks the object recorded (and may give it a key): a save that does not
        // reach the database puts it back as typed, so that Salvar posts it again.
        std::unique_ptr<T> antes(static_cast<T *>(m_copia->Clone().release()));
        const bool gravado = ExecutarGravacao(
            fConector,
            [this] {
                const TReturnBoolean r = Postar(*m_copia);
                if (r.HasError) {
                    ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                    return false;
                }
                return true;
            },
            [this, &antes] { m_copia = std::move(antes); }, true);
        if (!gravado) {
            return;
        }
        if (m_original) {
            const qsizetype i = m_lista->IndexOf(m_original);
            m_original = nullptr;
            if (i >= 0) {
                m_lista->Delete(i);
                m_lista->Insert(i, m_copia.release());
            }
        } else {
            m_lista->Add(m_copia.release());
        }
        State = TDataSetState::dsBrowse;
        Fechar();
    }

private:
    TObjLst<T> *m_lista = nullptr;
    T *m_original = nullptr;
    std::unique_ptr<T> m_copia;
};
